#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <string>

namespace vx::platform {

// The desktop tests' control channel into a running `vendrix` (only with VENDRIX_TESTING and
// VENDRIX_TEST_PROBE_FD): one JSON object per line each way. A request {"id":…,"cmd":…} gets
// one reply with the same id; events ({"event":…}) come unasked.
class TestProbe {
public:
  using Reply = std::function<void(nlohmann::json result)>; // any thread, once
  using Handler = std::function<void(const nlohmann::json& request, Reply reply)>;

  virtual ~TestProbe() = default;
  // Handlers run on the shell's thread.
  virtual void handle(std::string command, Handler handler) = 0;
  virtual void event(nlohmann::json event) = 0; // any thread
};

} // namespace vx::platform
