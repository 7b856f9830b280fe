/*
 * Runs posted work, timers and libcurl transfers on one thread. A turn drains the posted queue,
 * runs the due timers, then pumps the transfers, which is the one place it may sleep, and finally
 * runs what was posted meanwhile. post() and quit() work from other threads because they use a
 * mutex or atomics and wake the sleeping poll; timers and transfers check the calling thread
 * instead. runUntilIdle, advance, settle and runUntil repeat the same steps under different
 * stopping rules.
 */
#include "ui/runtime/loop.h"

#include "ui/runtime/log.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace vx::ui {
namespace {
thread_local Loop* currentLoop = nullptr;

struct CurlGlobal {
  CurlGlobal() { curl_global_init(CURL_GLOBAL_DEFAULT); }
};

// The loop's boundary: whatever one piece of work throws is logged and the loop goes on, so
// one bad message or callback cannot end the interface.
template <class F> void runGuarded(const char* what, F&& work) {
  try {
    work();
  } catch (const std::exception& e) {
    logError("{} failed: {}", what, e.what());
  } catch (...) {
    logError("{} failed", what);
  }
}
} // namespace

Loop::Loop(Clock& clock) : clock_(clock) {
  affinity_.rebind();
  static CurlGlobal global;
  multi_ = curl_multi_init();
  if (!multi_) throw std::runtime_error("could not start the transfer engine");
  currentLoop = this;
}

Loop::~Loop() {
  // The easy handles belong to the callers, so they are detached but not freed, and their
  // callbacks are not called.
  for (auto& [easy, transfer] : transfers_)
    curl_multi_remove_handle(multi_, easy);
  transfers_.clear();
  curl_multi_cleanup(multi_);
  if (currentLoop == this) currentLoop = nullptr;
}

Loop* Loop::current() {
  return currentLoop;
}

void Loop::post(Fn fn) {
  {
    std::lock_guard lock(postMutex_);
    posted_.push_back(std::move(fn));
  }
  // Without the wakeup, a loop asleep in its poll would notice the work only when the wait ran
  // out.
  curl_multi_wakeup(multi_);
}

TimerId Loop::setTimeout(Millis delay, Fn fn) {
  affinity_.check("the loop");
  TimerId id = nextTimerId_++;
  // The sequence number keeps keys unique and runs timers with the same due time in the order they
  // were set: two 5 ms timeouts set at 100 get (105, 0) and (105, 1).
  TimerKey key{now() + std::max<Millis>(delay, 0), timerSeq_++};
  timers_.emplace(key, Timer{id, 0, std::move(fn)});
  timerKeys_.emplace(id, key);
  return id;
}

TimerId Loop::setInterval(Millis period, Fn fn) {
  affinity_.check("the loop");
  // A period of 0 marks a one-shot timer, so an interval needs at least 1.
  if (period < 1) period = 1;
  TimerId id = nextTimerId_++;
  TimerKey key{now() + period, timerSeq_++};
  timers_.emplace(key, Timer{id, period, std::move(fn)});
  timerKeys_.emplace(id, key);
  return id;
}

void Loop::cancel(TimerId id) {
  affinity_.check("the loop");
  if (id == 0) return;
  // A timer is out of both maps while its callback runs, so this flag is what stops an interval
  // cancelled from its own callback from being armed again.
  if (id == runningTimer_) runningTimerCancelled_ = true;
  auto it = timerKeys_.find(id);
  if (it == timerKeys_.end()) return;
  timers_.erase(it->second);
  timerKeys_.erase(it);
}

bool Loop::hasPosted() {
  std::lock_guard lock(postMutex_);
  return !posted_.empty();
}

bool Loop::runPosted() {
  std::deque<Fn> batch;
  {
    std::lock_guard lock(postMutex_);
    // Taking the whole queue lets the callbacks run without the lock, so they may call post()
    // themselves; what they add waits for the next call.
    batch.swap(posted_);
  }
  for (auto& fn : batch)
    runGuarded("posted work", fn);
  return !batch.empty();
}

bool Loop::runDueTimers() {
  // Only the timers due when the pass starts run in it, so a timer that re-arms itself for
  // "now" cannot starve the rest of the loop.
  const Millis at = now();
  // Ids are collected rather than iterators, because a callback may cancel other timers and erase
  // their entries.
  std::vector<TimerId> due;
  for (auto& [key, timer] : timers_) {
    if (key.first > at) break;
    due.push_back(timer.id);
  }
  for (TimerId id : due) {
    auto keyIt = timerKeys_.find(id);
    if (keyIt == timerKeys_.end()) continue; // cancelled by an earlier timer of this pass
    auto it = timers_.find(keyIt->second);
    Timer timer = std::move(it->second);
    timers_.erase(it);
    timerKeys_.erase(keyIt);
    runningTimer_ = timer.id;
    runningTimerCancelled_ = false;
    runGuarded("timer", timer.fn);
    runningTimer_ = 0;
    if (timer.period > 0 && !runningTimerCancelled_) {
      // The next run counts from the end of the callback, so missed periods are skipped rather
      // than made up: with a period of 10, a callback that ends at 135 runs next at 145. The id
      // stays the same, so the caller can still cancel it.
      TimerKey key{std::max(at, now()) + timer.period, timerSeq_++};
      timerKeys_.emplace(timer.id, key);
      timers_.emplace(key, std::move(timer));
    }
  }
  return !due.empty();
}

Millis Loop::nextTimerWait() const {
  // Returns -1 for no limit; waiting in real time would not bring a timer on a virtual clock any
  // closer.
  if (timers_.empty() || clock_.isVirtual()) return -1;
  return std::max<Millis>(0, timers_.begin()->first.first - now());
}

bool Loop::pumpTransfers(Millis waitMs) {
  int running = 0;
  curl_multi_perform(multi_, &running);
  if (waitMs > 0) {
    long curlWait = -1;
    curl_multi_timeout(multi_, &curlWait);
    if (curlWait >= 0 && curlWait < waitMs) waitMs = curlWait;
    int fds = 0;
    curl_multi_poll(multi_, nullptr, 0, static_cast<int>(waitMs), &fds);
    curl_multi_perform(multi_, &running);
  }
  bool finished = false;
  int queued = 0;
  while (CURLMsg* msg = curl_multi_info_read(multi_, &queued)) {
    if (msg->msg != CURLMSG_DONE) continue;
    // The message is no longer valid once its handle is removed, so the handle and result are
    // copied first.
    CURL* easy = msg->easy_handle;
    CURLcode result = msg->data.result;
    curl_multi_remove_handle(multi_, easy);
    auto it = transfers_.find(easy);
    if (it == transfers_.end()) continue;
    // The entry is erased before the callback runs, so the callback may add the same handle again.
    auto done = std::move(it->second.done);
    transfers_.erase(it);
    finished = true;
    if (done) runGuarded("transfer callback", [&] { done(result); });
  }
  return finished;
}

void Loop::addTransfer(CURL* easy, std::function<void(CURLcode)> done, bool background) {
  affinity_.check("the loop");
  transfers_[easy] = Transfer{std::move(done), background};
  curl_multi_add_handle(multi_, easy);
}

void Loop::removeTransfer(CURL* easy) {
  affinity_.check("the loop");
  // Erasing the entry also drops its callback, so a removed transfer reports nothing.
  if (transfers_.erase(easy)) curl_multi_remove_handle(multi_, easy);
}

std::size_t Loop::foregroundTransfers() const {
  std::size_t n = 0;
  for (auto& [easy, transfer] : transfers_)
    n += transfer.background ? 0 : 1;
  return n;
}

void Loop::runOnce(Millis maxWait) {
  affinity_.check("the loop");
  currentLoop = this;
  bool ran = runPosted();
  ran |= runDueTimers();
  Millis wait = 0;
  // Sleeps only if this turn found nothing to do, and no longer than the next timer allows: with
  // maxWait 1000 and a timer due in 40 ms, it waits at most 40.
  if (!ran && !hasPosted()) {
    wait = maxWait;
    Millis timerWait = nextTimerWait();
    if (timerWait >= 0 && timerWait < wait) wait = timerWait;
  }
  pumpTransfers(wait);
  runPosted();
}

int Loop::run() {
  currentLoop = this;
  // The loop may run on a different thread from the one that built it.
  affinity_.rebind();
  while (!quit_.load())
    runOnce(1000);
  return exitCode_.load();
}

void Loop::quit(int code) {
  // Stored before the flag, so run() sees the right code once it sees the request to quit.
  exitCode_ = code;
  quit_ = true;
  curl_multi_wakeup(multi_);
}

void Loop::runUntilIdle() {
  affinity_.check("the loop");
  currentLoop = this;
  // The limit ends the call even when each pass keeps producing more work.
  for (int guard = 0; guard < 100000; ++guard) {
    bool ran = runPosted();
    ran |= runDueTimers();
    ran |= pumpTransfers(0);
    if (!ran && !hasPosted()) return;
  }
  logWarn("loop: work kept arriving; stopped running until idle");
}

void Loop::advance(Millis ms) {
  affinity_.check("the loop");
  auto* virtualClock = dynamic_cast<VirtualClock*>(&clock_);
  if (!virtualClock) throw std::logic_error("Loop::advance needs a virtual clock");
  const Millis target = now() + ms;
  runUntilIdle();
  while (!timers_.empty() && timers_.begin()->first.first <= target) {
    // Stops at each due time in turn, so callbacks see the time they were set for: advance(35)
    // from 0 runs a 10 ms interval at 10, 20 and 30. Timers added on the way also run if they fall
    // due by the target.
    virtualClock->set(std::max(now(), timers_.begin()->first.first));
    runUntilIdle();
  }
  virtualClock->set(target);
  runUntilIdle();
}

bool Loop::settle(Millis realTimeout) {
  // Measured on the system clock, since a virtual one does not move by itself. Timers set for
  // later do not hold settle() back.
  const Millis deadline = systemClock().now() + realTimeout;
  for (;;) {
    runUntilIdle();
    if (foregroundTransfers() == 0 && outsideWork_.load() == 0 && !hasPosted()) return true;
    Millis left = deadline - systemClock().now();
    if (left <= 0) return false;
    // Waits in short slices because endWork() only lowers a counter and does not wake the poll.
    pumpTransfers(std::min<Millis>(left, 20));
  }
}

bool Loop::runUntil(const std::function<bool()>& pred, Millis realTimeout) {
  const Millis deadline = systemClock().now() + realTimeout;
  runUntilIdle();
  while (!pred()) {
    Millis left = deadline - systemClock().now();
    if (left <= 0) return false;
    runOnce(std::min<Millis>(left, 20));
  }
  return true;
}

} // namespace vx::ui
