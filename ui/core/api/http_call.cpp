/*
 * Runs one HTTP exchange for an awaiting coroutine. start() sets up the transfer, the time limit
 * and the abort listener; whichever reports first fills `response_` or `error_` and calls
 * finish(), which stops the others and resumes the coroutine. await_resume() then returns the
 * response or throws the error.
 */
#include "ui/core/api/http_call.h"

#include "ui/runtime/log.h"

#include <fmt/format.h>

namespace vx::api {
namespace {

// 30000 gives "30 seconds", 1500 gives "1500 ms".
std::string limitText(ui::Millis ms) {
  if (ms % 1000 == 0) return fmt::format("{} seconds", ms / 1000);
  return fmt::format("{} ms", ms);
}

} // namespace

HttpCall::HttpCall(ui::Loop& loop, HttpRequest request)
    : loop_(loop), request_(std::move(request)) {
}

HttpCall::~HttpCall() {
  stop();
}

// Clears what it releases, so finish() and later the destructor can both call it.
void HttpCall::stop() {
  if (inLoop_ && transfer_) loop_.removeTransfer(transfer_->handle());
  inLoop_ = false;
  if (timer_) loop_.cancel(timer_);
  timer_ = 0;
  abortListener_.reset();
}

bool HttpCall::start(std::coroutine_handle<> waiter, ui::CancelToken token) {
  waiter_ = waiter;
  token_ = std::move(token);
  startedAt_ = loop_.now();
  if (request_.signal.aborted()) {
    error_.emplace(TransportError::Kind::Aborted, "The request was cancelled");
    // False means the coroutine does not stay suspended: await_resume() runs at once and throws
    // `error_`.
    return false;
  }
  try {
    transfer_ = std::make_unique<EasyTransfer>(request_);
  } catch (const TransportError& e) {
    error_ = e;
    return false;
  }
  transfer_->onData = [this](std::string_view chunk) {
    received_.append(chunk);
    return true;
  };
  loop_.addTransfer(transfer_->handle(), [this](CURLcode code) {
    inLoop_ = false; // the loop has already taken it out
    if (code == CURLE_OK) {
      HttpResponse response;
      response.status = transfer_->status();
      response.headers = transfer_->takeHeaders();
      response.body = std::move(received_);
      response_ = std::move(response);
    } else {
      error_.emplace(TransportError::Kind::Connection, transfer_->describe(code));
    }
    finish();
  });
  inLoop_ = true;
  if (request_.timeoutMs > 0) {
    timer_ = loop_.setTimeout(request_.timeoutMs, [this] {
      timer_ = 0;
      error_.emplace(
          TransportError::Kind::Timeout,
          fmt::format("The server did not answer within {}", limitText(request_.timeoutMs)));
      finish();
    });
  }
  if (request_.signal) {
    abortListener_ = request_.signal.subscribe([this] {
      error_.emplace(TransportError::Kind::Aborted, "The request was cancelled");
      finish();
    });
  }
  return true;
}

void HttpCall::finish() {
  // Must come before the resume: a late timer or abort would otherwise call finish() again on an
  // object that may be gone.
  stop();
  const std::string shown = request_.logUrl.empty() ? redactUrl(request_.url) : request_.logUrl;
  if (error_) {
    logWarn("http {} {} failed after {} ms: {}", methodName(request_.method), shown,
            loop_.now() - startedAt_, error_->what());
  } else {
    logDebug("http {} {} -> {}", methodName(request_.method), shown, response_->status);
  }
  // Resuming may finish the awaiting task and destroy this object: touch nothing afterwards.
  auto waiter = std::exchange(waiter_, {});
  auto token = std::move(token_);
  // A waiter whose token is cancelled is left suspended; it gets neither the response nor the
  // error.
  if (waiter && !ui::isCancelled(token)) {
    waiter.resume();
    ui::notifyStateChanged();
  }
}

HttpResponse HttpCall::await_resume() {
  if (error_) throw *error_;
  return std::move(*response_);
}

ui::Task<HttpResponse> sendHttp(ui::Loop& loop, HttpRequest request) {
  // The call lives in this coroutine's frame, so destroying the task destroys it and stops the
  // transfer.
  HttpCall call(loop, std::move(request));
  co_return co_await call;
}

} // namespace vx::api
