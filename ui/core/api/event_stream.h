#pragma once

#include "ui/core/api/easy_transfer.h"
#include "ui/core/api/sse_parser.h"
#include "ui/runtime/loop.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace vx::api {

// Why a stream stopped: the connection failed or ended, or the server answered with a status
// outside 200-299 (then `status` holds it).
struct StreamEnd {
  std::optional<long> status;
  std::string reason;
};

// A server-sent event stream (the sync engine's change stream) on the loop. It is a background
// transfer: Loop::settle() does not wait for it. Every callback runs on the loop at its top
// level, in the order things happened, so a callback may close or destroy the stream. Nothing
// reconnects on its own: the owner decides when to open a new stream.
class EventStream {
public:
  struct Handlers {
    Handlers() {}
    std::function<void()> onOpen; // a 2xx answer's headers arrived
    std::function<void(const ServerSentEvent&)> onEvent;
    std::function<void(const StreamEnd&)> onClosed; // never after close()
  };

  // Starts at once. Only the method, URL, query and headers of the request are used.
  // `connectTimeoutMs` (0: none) fails the stream if no answer's headers arrive in time.
  EventStream(ui::Loop& loop, const HttpRequest& request, Handlers handlers,
              ui::Millis connectTimeoutMs = 20000);
  ~EventStream();
  EventStream(const EventStream&) = delete;
  EventStream& operator=(const EventStream&) = delete;

  // Stops the stream; no callback runs afterwards.
  void close();
  bool isOpen() const;

  struct State; // internal; shared with callbacks that may outlive a closed stream

private:
  std::shared_ptr<State> state_;
};

} // namespace vx::api
