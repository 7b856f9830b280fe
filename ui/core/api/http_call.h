#pragma once

#include "ui/core/api/easy_transfer.h"
#include "ui/core/api/http_response.h"
#include "ui/core/api/transport_error.h"
#include "ui/runtime/subscription.h"
#include "ui/runtime/task.h"

#include <coroutine>
#include <memory>
#include <optional>

namespace vx::api {

// Awaitable for one HTTP exchange on the loop. Resumes with the answer (any status), or throws
// TransportError when there is none: connection failure, the time limit passing on the loop's
// clock, or the request's abort signal. Destroying it (the awaiting task's scope went away)
// removes the transfer, so a closed screen's request is aborted rather than left running.
// Nothing is ever retried.
class HttpCall {
public:
  HttpCall(ui::Loop& loop, HttpRequest request);
  ~HttpCall();
  HttpCall(const HttpCall&) = delete;
  HttpCall& operator=(const HttpCall&) = delete;

  bool await_ready() const noexcept { return false; }
  template <class P> bool await_suspend(std::coroutine_handle<P> h) {
    return start(h, ui::tokenOf(h));
  }
  HttpResponse await_resume();

private:
  bool start(std::coroutine_handle<> waiter, ui::CancelToken token); // false: finished at once
  void finish(); // stops everything still running and resumes the waiter
  void stop();

  ui::Loop& loop_;
  HttpRequest request_;
  std::unique_ptr<EasyTransfer> transfer_;
  bool inLoop_ = false;
  ui::TimerId timer_ = 0;
  ui::Subscription abortListener_;
  std::string received_;
  std::optional<HttpResponse> response_;
  std::optional<TransportError> error_;
  std::coroutine_handle<> waiter_;
  ui::CancelToken token_;
  ui::Millis startedAt_ = 0;
};

// The whole exchange as a task: `HttpResponse r = co_await sendHttp(loop, request);`.
ui::Task<HttpResponse> sendHttp(ui::Loop& loop, HttpRequest request);

} // namespace vx::api
