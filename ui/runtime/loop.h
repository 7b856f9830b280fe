#pragma once

#include "ui/runtime/clock.h"
#include "ui/runtime/loop_affinity.h"

#include <atomic>
#include <cstdint>
#include <curl/curl.h>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <unordered_map>

namespace vx::ui {

using TimerId = std::uint64_t;

// The interface thread's event loop. Everything the interface owns is touched only from the
// thread that runs the loop; other threads hand work over with post(). The loop also drives
// libcurl's multi interface, so transfers complete on this thread too. Whatever posted work, a
// timer or a transfer's callback throws is logged and the loop goes on: one failure does not
// end the interface.
class Loop {
public:
  using Fn = std::function<void()>;

  explicit Loop(Clock& clock = systemClock());
  ~Loop();
  Loop(const Loop&) = delete;
  Loop& operator=(const Loop&) = delete;

  // The loop whose thread this is (set by the constructor and by run()).
  static Loop* current();

  Clock& clock() { return clock_; }
  Millis now() const { return clock_.now(); }

  // Safe from any thread; runs on the loop thread in the order posted.
  void post(Fn fn);

  TimerId setTimeout(Millis delay, Fn fn);
  TimerId setInterval(Millis period, Fn fn);
  void cancel(TimerId id);
  bool isScheduled(TimerId id) const {
    affinity_.check("the loop");
    return timerKeys_.count(id) != 0;
  }

  // Runs until quit() is called; returns the exit code given to quit().
  int run();
  void quit(int code = 0); // any thread
  bool quitRequested() const { return quit_.load(); }

  // One turn: waits up to maxWait real milliseconds for work, then runs what is ready.
  void runOnce(Millis maxWait);
  // Runs posted work, due timers and finished transfers until nothing is ready; never waits.
  void runUntilIdle();
  // Virtual clock only: moves time forward by ms, running every timer that falls due, in order.
  void advance(Millis ms);
  // Waits (in real time) until no foreground transfer or outside work is pending and nothing
  // is ready to run. Returns false if that did not happen within realTimeout.
  bool settle(Millis realTimeout = 10000);
  // Runs turns until pred() holds; false on real timeout.
  bool runUntil(const std::function<bool()>& pred, Millis realTimeout = 10000);

  // Outside work (a host command on the worker pool, a compute job) that settle() waits for.
  void beginWork() { ++outsideWork_; }
  void endWork() { --outsideWork_; }

  // Transfers: the loop owns their place in the multi handle; the caller owns the easy handle.
  // A background transfer (an event stream) is not waited for by settle().
  void addTransfer(CURL* easy, std::function<void(CURLcode)> done, bool background = false);
  void removeTransfer(CURL* easy);
  std::size_t foregroundTransfers() const;

private:
  struct Timer {
    TimerId id;
    Millis period; // 0 for one-shot
    Fn fn;
  };
  using TimerKey = std::pair<Millis, std::uint64_t>; // (due, sequence)

  bool runPosted();
  bool runDueTimers();
  bool pumpTransfers(Millis waitMs);
  bool hasPosted();
  Millis nextTimerWait() const;

  Clock& clock_;
  LoopAffinity affinity_; // bound to the constructing thread, then to the one that runs it
  CURLM* multi_ = nullptr;

  std::mutex postMutex_;
  std::deque<Fn> posted_;

  std::map<TimerKey, Timer> timers_;
  std::unordered_map<TimerId, TimerKey> timerKeys_;
  std::uint64_t timerSeq_ = 0;
  TimerId nextTimerId_ = 1;
  TimerId runningTimer_ = 0;
  bool runningTimerCancelled_ = false;

  struct Transfer {
    std::function<void(CURLcode)> done;
    bool background;
  };
  std::unordered_map<CURL*, Transfer> transfers_;

  std::atomic<bool> quit_{false};
  std::atomic<int> exitCode_{0};
  std::atomic<int> outsideWork_{0};
};

} // namespace vx::ui
