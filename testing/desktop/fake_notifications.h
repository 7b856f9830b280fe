#pragma once

#include "testing/desktop/session_bus_service.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace vx::testing::desktop {

// Plays the desktop's notification service (org.freedesktop.Notifications) on the test's private
// session bus, and writes down every notification it is asked to show.
class FakeNotifications {
public:
  struct Shown {
    std::string title;
    std::string body;
  };

  FakeNotifications(); // returns once the service's name is owned
  ~FakeNotifications();
  FakeNotifications(const FakeNotifications&) = delete;
  FakeNotifications& operator=(const FakeNotifications&) = delete;

  bool ready() const { return service_->ready(); }
  std::vector<Shown> shown() const;

  // For the bus callbacks.
  void add(Shown notification);

private:
  mutable std::mutex mutex_;
  std::vector<Shown> shown_;
  std::unique_ptr<SessionBusService> service_; // last: its callbacks use the members above
};

} // namespace vx::testing::desktop
