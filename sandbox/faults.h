#pragma once

#include <chrono>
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
  void clear();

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
};

} // namespace vx::sandbox
