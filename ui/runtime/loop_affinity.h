#pragma once

#include <atomic>
#include <thread>

// On in debug and sanitizer builds, off in release ones; -DVENDRIX_LOOP_CHECKS=0/1 overrides.
#ifndef VENDRIX_LOOP_CHECKS
#ifdef NDEBUG
#define VENDRIX_LOOP_CHECKS 0
#else
#define VENDRIX_LOOP_CHECKS 1
#endif
#endif

namespace vx::ui {

// Says that some state belongs to the loop's thread, and when the checks are on, stops the
// program with a message when another thread touches it: such a touch is a data race that the
// tests would otherwise pass by luck. Work from other threads goes through Loop::post.
//
// It binds to the first thread that checks it (state is often made before its loop runs);
// rebind() hands it to the calling thread (a loop started on the thread that runs it).
class LoopAffinity {
public:
  LoopAffinity() = default;
  LoopAffinity(const LoopAffinity&) = delete;
  LoopAffinity& operator=(const LoopAffinity&) = delete;

#if VENDRIX_LOOP_CHECKS
  // `what` names the state in the message ("a store", "the requester").
  void check(const char* what) const {
    const auto me = std::this_thread::get_id();
    auto bound = std::thread::id();
    if (bound_.compare_exchange_strong(bound, me) || bound == me) return;
    fail(what);
  }
  void rebind() {
    bound_.store(std::this_thread::get_id());
  }

private:
  [[noreturn]] static void fail(const char* what);
  mutable std::atomic<std::thread::id> bound_{};
#else
  void check(const char*) const {
  }
  void rebind() {
  }
#endif
};

} // namespace vx::ui
