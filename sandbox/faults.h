#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace vx::sandbox {

// Scripted misbehaviour for tests, matched against each request's method and path below
// /api/v1. Latency stays until cleared; failures and drops are used up one request at a time.
class Faults {
public:
  void addLatency(const std::string& route, std::chrono::milliseconds delay);
  void failNext(const std::string& route, int count, int status, std::string error);
  void dropNext(const std::string& route, int count);
  // Removes every fault; requests waiting out a latency go on at once.
  void clear();

  // Waits out a latency (Decision::delay): until it has passed, the faults are cleared, or
  // release() is called.
  void delay(std::chrono::milliseconds delay);
  // True: ends every wait now and every later one at once (the sandbox stops); false: latencies
  // are waited out again (it starts).
  void release(bool released);
  // Waits (at most `bound`) until `count` requests wait out a latency at the same time.
  bool awaitDelayed(std::size_t count, std::chrono::milliseconds bound);

  struct Decision {
    std::chrono::milliseconds delay{0};
    bool drop = false;
    int failStatus = 0; // 0: answer normally
    std::string failError;
  };
  // Consumes one use of the first matching failure or drop.
  Decision take(const std::string& method, const std::string& path);

  // True when `route` ("[METHOD ]path[*]") names this request.
  static bool matches(const std::string& route, const std::string& method, const std::string& path);

private:
  enum class Kind { Latency, Fail, Drop };
  struct Rule {
    Kind kind;
    std::string route;
    int remaining = 0;
    std::chrono::milliseconds delay{0};
    int status = 0;
    std::string error;
  };
  std::mutex mutex_;
  std::vector<Rule> rules_;
  std::condition_variable changed_; // a clear, a release, or a wait beginning
  std::uint64_t clears_ = 0;
  bool released_ = false;
  std::size_t delayed_ = 0;
};

} // namespace vx::sandbox
