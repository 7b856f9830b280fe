/*
 * Runs a server-sent event stream as a background transfer and reports opening, events and the end
 * through the owner's handlers. libcurl's callbacks note what they saw in State and post the
 * handler calls to the loop, so handlers run outside libcurl. Bytes pass from `onData` through the
 * parser to `onEvent`. A stream can end by its transfer completing, the connect timer firing or
 * the owner closing it; the first of these to run stop() sets `closed`, and that flag silences
 * calls still queued.
 */
#include "ui/core/api/event_stream.h"

#include "ui/core/api/transport_error.h"
#include "ui/runtime/log.h"

#include <fmt/format.h>

namespace vx::api {

struct EventStream::State {
  ui::Loop* loop = nullptr;
  Handlers handlers;
  std::unique_ptr<EasyTransfer> transfer;
  SseParser parser;
  std::string logUrl;
  // True while the loop holds the transfer, so that stop() removes it just once.
  bool inLoop = false;
  bool closed = false;
  bool opened = false;
  std::optional<long> badStatus;
  ui::TimerId connectTimer = 0;

  // May be called again: the cleared timer id and `inLoop` leave a second call nothing to undo.
  void stop() {
    closed = true;
    if (connectTimer) loop->cancel(connectTimer);
    connectTimer = 0;
    if (inLoop && transfer) loop->removeTransfer(transfer->handle());
    inLoop = false;
  }
};

namespace {

// Runs fn on the loop's top level, unless the stream has been closed by then. libcurl does not
// allow a transfer to be removed from inside its own callbacks, and callers will want to.
void deliver(const std::shared_ptr<EventStream::State>& state, std::function<void()> fn) {
  std::weak_ptr<EventStream::State> weak = state;
  state->loop->post([weak, fn = std::move(fn)] {
    auto s = weak.lock();
    // `fn` may itself own the state, so the weak lock alone would not stop a queued call; `closed`
    // does.
    if (s && !s->closed) fn();
  });
}

} // namespace

EventStream::EventStream(ui::Loop& loop, const HttpRequest& request, Handlers handlers,
                         ui::Millis connectTimeoutMs)
    : state_(std::make_shared<State>()) {
  auto& s = *state_;
  s.loop = &loop;
  s.handlers = std::move(handlers);
  s.logUrl = redactUrl(request.url);
  HttpRequest streamRequest;
  streamRequest.method = request.method;
  streamRequest.url = request.url;
  streamRequest.query = request.query;
  streamRequest.headers = request.headers;
  streamRequest.setHeader("Accept", "text/event-stream");
  streamRequest.setHeader("Cache-Control", "no-cache");
  try {
    s.transfer = std::make_unique<EasyTransfer>(streamRequest);
  } catch (const TransportError& e) {
    auto state = state_;
    std::string reason = e.what();
    // Posted rather than called here, so the constructor has returned before onClosed runs.
    deliver(state_, [state, reason] {
      state->closed = true;
      if (state->handlers.onClosed) state->handlers.onClosed(StreamEnd{std::nullopt, reason});
    });
    return;
  }

  std::weak_ptr<State> weak = state_;
  // The weak pointer is re-locked on each callback so that the lambdas do not keep the state
  // alive on their own.
  s.transfer->onHeaders = [weak](long status) {
    auto state = weak.lock();
    if (!state) return;
    if (status < 200 || status > 299) {
      state->badStatus = status;
      return;
    }
    if (state->opened) return;
    state->opened = true;
    // The limit covers just the wait for headers; an open stream may then stay silent for longer.
    if (state->connectTimer) state->loop->cancel(state->connectTimer);
    state->connectTimer = 0;
    deliver(state, [state] {
      if (state->handlers.onOpen) state->handlers.onOpen();
    });
  };
  s.transfer->onData = [weak](std::string_view chunk) {
    auto state = weak.lock();
    if (!state || state->closed) return false;
    if (state->badStatus) return false; // an error page is not a stream
    auto events = state->parser.feed(chunk);
    for (auto& event : events) {
      // One chunk can complete several events. They are posted one by one, so closing the stream
      // in the first handler drops the rest.
      deliver(state, [state, event = std::move(event)] {
        if (state->handlers.onEvent) state->handlers.onEvent(event);
      });
    }
    return true;
  };
  loop.addTransfer(
      s.transfer->handle(),
      [weak](CURLcode code) {
        auto state = weak.lock();
        if (!state) return;
        state->inLoop = false;
        StreamEnd end;
        // The status is checked before `code`: refusing an error page's body in `onData` makes the
        // transfer fail with a write error, so a 401 would otherwise be reported as a failed
        // connection.
        if (state->badStatus) {
          end.status = state->badStatus;
          end.reason = fmt::format("stream HTTP {}", *state->badStatus);
        } else if (code != CURLE_OK) {
          end.reason = state->transfer->describe(code);
        } else {
          end.reason = "The stream ended";
        }
        logInfo("event stream {} closed: {}", state->logUrl, end.reason);
        deliver(state, [state, end] {
          // stop() comes first, so isOpen() is already false inside onClosed and the connect timer
          // cannot report a second end.
          state->stop();
          if (state->handlers.onClosed) state->handlers.onClosed(end);
        });
      },
      /*background=*/true);
  s.inLoop = true;
  if (connectTimeoutMs > 0) {
    s.connectTimer = loop.setTimeout(connectTimeoutMs, [weak, connectTimeoutMs] {
      auto state = weak.lock();
      if (!state || state->closed) return;
      state->connectTimer = 0;
      state->stop();
      StreamEnd end{std::nullopt,
                    fmt::format("The server did not answer within {} ms", connectTimeoutMs)};
      logInfo("event stream {} closed: {}", state->logUrl, end.reason);
      if (state->handlers.onClosed) state->handlers.onClosed(end);
    });
  }
  logDebug("event stream {} opening", s.logUrl);
}

EventStream::~EventStream() {
  close();
}

void EventStream::close() {
  if (state_) state_->stop();
}

bool EventStream::isOpen() const {
  return state_ && !state_->closed;
}

} // namespace vx::api
