/*
 * Keeps the scripted faults and decides which of them apply to a request. take only reports the
 * decision; the waiting is done separately in delay, which gives up the mutex while it sleeps. One
 * condition variable wakes both the held requests and the callers of awaitDelayed.
 */
#include "sandbox/faults.h"

namespace vx::sandbox {
namespace {

constexpr std::string_view kApiPrefix = "/api/v1";

std::string_view apiPath(std::string_view path) {
  if (path.substr(0, kApiPrefix.size()) == kApiPrefix) path.remove_prefix(kApiPrefix.size());
  return path;
}

} // namespace

bool Faults::matches(const std::string& route, const std::string& method, const std::string& path) {
  std::string_view pattern = route;
  if (std::size_t space = pattern.find(' '); space != std::string_view::npos) {
    if (pattern.substr(0, space) != method) return false;
    pattern.remove_prefix(space + 1);
  }
  pattern = apiPath(pattern);
  std::string_view target = apiPath(path);
  if (!pattern.empty() && pattern.back() == '*') {
    pattern.remove_suffix(1);
    return target.substr(0, pattern.size()) == pattern;
  }
  return target == pattern;
}

void Faults::addLatency(const std::string& route, std::chrono::milliseconds delay) {
  std::lock_guard lock(mutex_);
  rules_.push_back({Kind::Latency, route, 0, delay, 0, {}});
}

void Faults::failNext(const std::string& route, int count, int status, std::string error) {
  std::lock_guard lock(mutex_);
  rules_.push_back({Kind::Fail, route, count, {}, status, std::move(error)});
}

void Faults::dropNext(const std::string& route, int count) {
  std::lock_guard lock(mutex_);
  rules_.push_back({Kind::Drop, route, count, {}, 0, {}});
}

void Faults::clear() {
  {
    std::lock_guard lock(mutex_);
    rules_.clear();
    ++clears_;
  }
  changed_.notify_all();
}

void Faults::delay(std::chrono::milliseconds delay) {
  if (delay.count() <= 0) return;
  std::unique_lock lock(mutex_);
  // Compared with the running count, so a clear ends the waits begun before it and leaves later
  // ones to run their time.
  const std::uint64_t clears = clears_;
  ++delayed_;
  // Wakes awaitDelayed, which looks at the new count; requests already held check their own
  // condition and sleep on.
  changed_.notify_all();
  changed_.wait_for(lock, delay, [&] { return released_ || clears_ != clears; });
  --delayed_;
}

void Faults::release(bool released) {
  {
    std::lock_guard lock(mutex_);
    released_ = released;
  }
  changed_.notify_all();
}

bool Faults::awaitDelayed(std::size_t count, std::chrono::milliseconds bound) {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, bound, [&] { return delayed_ >= count; });
}

Faults::Decision Faults::take(const std::string& method, const std::string& path) {
  std::lock_guard lock(mutex_);
  Decision d;
  bool consumed = false;
  for (auto& rule : rules_) {
    if (!matches(rule.route, method, path)) continue;
    if (rule.kind == Kind::Latency) {
      // Latencies add up, 200 ms and 300 ms giving 500, while of the failures and drops one
      // request uses only the first match. With two failures and then one drop set on a route,
      // requests one and two fail and the third is dropped.
      d.delay += rule.delay;
    } else if (!consumed && rule.remaining > 0) {
      --rule.remaining;
      consumed = true;
      if (rule.kind == Kind::Drop) {
        d.drop = true;
      } else {
        d.failStatus = rule.status;
        d.failError = rule.error;
      }
    }
  }
  // Done after the loop, since erasing inside it would invalidate its iterators.
  std::erase_if(rules_, [](const Rule& r) { return r.kind != Kind::Latency && r.remaining <= 0; });
  return d;
}

} // namespace vx::sandbox
