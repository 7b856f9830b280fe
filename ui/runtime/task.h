#pragma once

#include "ui/runtime/invalidate.h"
#include "ui/runtime/loop.h"

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace vx::ui {

// Set when the scope that owns a task goes away: a cancelled task is never resumed again, so an
// answer to a closed screen's request is dropped instead of running into a destroyed object.
struct CancelState {
  bool cancelled = false;
};
using CancelToken = std::shared_ptr<CancelState>;

inline bool isCancelled(const CancelToken& token) {
  return token && token->cancelled;
}

namespace detail {

struct PromiseBase {
  std::coroutine_handle<> continuation;
  std::exception_ptr error;
  CancelToken token;
  std::function<void()> onFinished; // root tasks only: tells the owning scope

  std::suspend_always initial_suspend() noexcept { return {}; }

  struct FinalAwaiter {
    bool await_ready() noexcept { return false; }
    template <class P> std::coroutine_handle<> await_suspend(std::coroutine_handle<P> h) noexcept {
      auto& promise = h.promise();
      if (promise.continuation) return promise.continuation;
      if (promise.onFinished) promise.onFinished();
      return std::noop_coroutine();
    }
    void await_resume() noexcept {}
  };
  FinalAwaiter final_suspend() noexcept { return {}; }
  void unhandled_exception() noexcept { error = std::current_exception(); }
};

} // namespace detail

// The cancellation token of the coroutine behind a handle (none for foreign coroutines).
template <class P> CancelToken tokenOf(std::coroutine_handle<P> h) {
  if constexpr (std::is_base_of_v<detail::PromiseBase, P>) {
    return h.promise().token;
  } else {
    return nullptr;
  }
}

// A lazily started coroutine. Awaiting it starts it; a Scope can own it as a root task.
// Tasks always resume on the interface loop: every leaf awaitable completes from the loop.
template <class T = void> class [[nodiscard]] Task {
public:
  struct promise_type : detail::PromiseBase {
    std::optional<T> value;
    Task get_return_object() {
      return Task(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    template <class U> void return_value(U&& v) { value.emplace(std::forward<U>(v)); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Task() = default;
  explicit Task(Handle h) : h_(h) {}
  Task(Task&& other) noexcept : h_(std::exchange(other.h_, {})) {}
  Task& operator=(Task&& other) noexcept {
    if (this != &other) {
      reset();
      h_ = std::exchange(other.h_, {});
    }
    return *this;
  }
  ~Task() { reset(); }

  bool await_ready() const noexcept { return false; }
  template <class P>
  std::coroutine_handle<> await_suspend(std::coroutine_handle<P> parent) noexcept {
    h_.promise().continuation = parent;
    h_.promise().token = tokenOf(parent);
    return h_;
  }
  T await_resume() {
    if (h_.promise().error) std::rethrow_exception(h_.promise().error);
    return std::move(*h_.promise().value);
  }

  Handle handle() const { return h_; }
  explicit operator bool() const { return static_cast<bool>(h_); }

private:
  void reset() {
    if (h_) h_.destroy();
    h_ = {};
  }
  Handle h_;
};

template <> class [[nodiscard]] Task<void> {
public:
  struct promise_type : detail::PromiseBase {
    Task get_return_object() {
      return Task(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    void return_void() {}
  };
  using Handle = std::coroutine_handle<promise_type>;

  Task() = default;
  explicit Task(Handle h) : h_(h) {}
  Task(Task&& other) noexcept : h_(std::exchange(other.h_, {})) {}
  Task& operator=(Task&& other) noexcept {
    if (this != &other) {
      reset();
      h_ = std::exchange(other.h_, {});
    }
    return *this;
  }
  ~Task() { reset(); }

  bool await_ready() const noexcept { return false; }
  template <class P>
  std::coroutine_handle<> await_suspend(std::coroutine_handle<P> parent) noexcept {
    h_.promise().continuation = parent;
    h_.promise().token = tokenOf(parent);
    return h_;
  }
  void await_resume() {
    if (h_.promise().error) std::rethrow_exception(h_.promise().error);
  }

  Handle handle() const { return h_; }
  explicit operator bool() const { return static_cast<bool>(h_); }

private:
  void reset() {
    if (h_) h_.destroy();
    h_ = {};
  }
  Handle h_;
};

// A one-shot value that some callback delivers later (a dialog answer, an effect's outcome, a
// host command's result from the worker pool). resolve() may be called from any thread; the
// waiting task resumes on the loop, unless it was cancelled or its frame is gone.
template <class T> class Completion {
  struct State {
    Loop* loop = nullptr;
    std::optional<T> value;
    std::coroutine_handle<> waiter;
    CancelToken token;
  };

public:
  class Resolver {
  public:
    Resolver() = default;
    explicit Resolver(std::shared_ptr<State> s) : s_(std::move(s)) {}
    void resolve(T value) const {
      auto s = s_;
      if (!s) return;
      s->loop->post([s, value = std::move(value)]() mutable {
        if (s->value) return; // only the first answer counts
        s->value.emplace(std::move(value));
        if (s->waiter && !isCancelled(s->token)) {
          std::exchange(s->waiter, {}).resume();
          notifyStateChanged();
        }
      });
    }
    explicit operator bool() const { return static_cast<bool>(s_); }

  private:
    std::shared_ptr<State> s_;
  };

  Completion() : Completion(*Loop::current()) {}
  explicit Completion(Loop& loop) : s_(std::make_shared<State>()) { s_->loop = &loop; }
  Completion(const Completion&) = delete;
  Completion& operator=(const Completion&) = delete;
  ~Completion() {
    if (s_) s_->waiter = {}; // the frame is going away: never resume it
  }

  Resolver resolver() const { return Resolver(s_); }
  bool resolved() const { return s_->value.has_value(); }

  bool await_ready() const noexcept { return s_->value.has_value(); }
  template <class P> void await_suspend(std::coroutine_handle<P> h) {
    s_->waiter = h;
    s_->token = tokenOf(h);
  }
  T await_resume() { return std::move(*s_->value); }

private:
  std::shared_ptr<State> s_;
};

// co_await delay(ms): resumes after ms on the loop's clock (virtual in tests).
class Delay {
public:
  Delay(Loop& loop, Millis ms) : loop_(&loop), ms_(ms) {}
  Delay(const Delay&) = delete;
  ~Delay() {
    if (timer_) loop_->cancel(timer_);
  }
  bool await_ready() const noexcept { return false; }
  template <class P> void await_suspend(std::coroutine_handle<P> h) {
    auto token = tokenOf(h);
    timer_ = loop_->setTimeout(ms_, [this, h, token] {
      timer_ = 0;
      if (!isCancelled(token)) {
        h.resume();
        notifyStateChanged();
      }
    });
  }
  void await_resume() const noexcept {}

private:
  Loop* loop_;
  Millis ms_;
  TimerId timer_ = 0;
};

inline Delay delay(Millis ms) {
  return Delay(*Loop::current(), ms);
}

} // namespace vx::ui
