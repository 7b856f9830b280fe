#pragma once

#include "host/platform/test_probe.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace vx::platform::gtk {

// The desktop tests' channel over an inherited socket (VENDRIX_TEST_PROBE_FD), read on the GTK
// main loop. Unknown commands are answered with an error.
class FdTestProbe final : public TestProbe {
public:
  explicit FdTestProbe(int fd);
  ~FdTestProbe() override;
  FdTestProbe(const FdTestProbe&) = delete;
  FdTestProbe& operator=(const FdTestProbe&) = delete;

  void handle(std::string command, Handler handler) override;
  void event(nlohmann::json event) override;

private:
  static int onReadable(int fd, unsigned condition, void* self);
  void dispatch(const std::string& line);
  // Shared with replies, which may come from any thread and after the probe is gone.
  struct Channel {
    std::mutex mutex;
    int fd = -1;
    void write(const nlohmann::json& message);
  };

  std::shared_ptr<Channel> channel_ = std::make_shared<Channel>();
  unsigned watch_ = 0;
  std::string buffer_;
  std::map<std::string, Handler> handlers_;
};

// The probe this run was given, or null (only with VENDRIX_TESTING).
std::unique_ptr<FdTestProbe> probeFromEnvironment();

} // namespace vx::platform::gtk
