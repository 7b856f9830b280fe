#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vx::api {

struct ServerSentEvent {
  std::string event = "message"; // from the "event:" line; "message" when there was none
  std::string data;              // the "data:" lines joined with "\n"
  std::string id;                // from the last "id:" line of the stream so far
};

// Reads a server-sent event stream chunk by chunk. Chunks need not align with lines or events:
// the parser keeps what it has not yet seen the end of. Lines end in LF, CRLF or CR; a blank line
// ends an event; lines beginning with ":" are comments; an event without data is dropped.
class SseParser {
public:
  // The events completed by this chunk, in order.
  std::vector<ServerSentEvent> feed(std::string_view chunk);

private:
  void line(std::string_view text, std::vector<ServerSentEvent>& out);

  std::string pending_;
  bool skipLf_ = false; // the previous chunk ended in CR: a leading LF belongs to it
  bool bomChecked_ = false;
  std::size_t bomMatched_ = 0;
  std::string event_;
  std::string data_;
  bool hasData_ = false;
  std::string lastId_;
};

} // namespace vx::api
