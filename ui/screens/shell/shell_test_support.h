#pragma once

// Shared by this folder's tests: the harness with the shell's routes, a profile database of its
// own, the requester pointed at a scripted loopback backend, and a way to sign in.

#include "testing/screen_harness.h"
#include "testing/temp_dir.h"
#include "ui/core/api/requester.h"
#include "ui/core/api/test_backend.h"
#include "ui/core/session/auth_store.h"
#include "ui/core/storage/database.h"
#include "ui/screens/notifications/notifications_routes.h"
#include "ui/screens/shell/shell_routes.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

namespace vx::shell::testing {

using TempDir = vx::testing::TempDir;

// The signed-in area as the app defines it, with a sign-in screen to be sent to and any extra
// routes a test needs.
inline void shellRoutes(ui::RouteTable& routes, const std::function<void(ui::RouteTable&)>& extra) {
  defineShellLayouts(routes);
  routes.add("(auth)/login", [](const ui::RouteMatch&) {
    struct Login final : ui::Screen {
      html::Node render() override { return html::h1("Log in"); }
    };
    return std::make_unique<Login>();
  });
  defineShellRoutes(routes);
  notifications::defineNotificationRoutes(routes);
  if (extra) extra(routes);
  defineShellPlaceholders(routes);
}

class ShellFixture : public ::testing::Test {
protected:
  explicit ShellFixture(std::function<void(ui::RouteTable&)> extra = nullptr)
      : h([extra](ui::RouteTable& routes) { shellRoutes(routes, extra); }) {
    h.context().put(std::make_shared<storage::Database>(dir.path() / "profile"));
    api::api().setBackendUrl(backend.url());
  }

  // The owner (no staff record), or a staff member with these permissions.
  void signIn(nlohmann::json staff = nullptr) {
    session::useAuthStore().set([&](session::AuthState& s) {
      s.isReady = true;
      s.isAuthenticated = true;
      s.token = "test-token";
      s.seller = {{"_id", "5f0c0c0c0c0c0c0c0c0c0c01"},
                  {"first_name", "Wanjiru"},
                  {"last_name", "Kamau"},
                  {"email", "wanjiru@example.co.ke"},
                  {"store_name", "Mama Mboga"}};
      s.isStaff = staff.is_object();
      s.staff = staff;
    });
  }

  static nlohmann::json staffWith(std::vector<std::string> permissions) {
    return {{"_id", "5f0c0c0c0c0c0c0c0c0c0c02"},
            {"first_name", "Otieno"},
            {"last_name", "Ouma"},
            {"permissions", permissions}};
  }

  // Requests to the backend whose path ends with `suffix`.
  std::size_t requestsTo(const std::string& suffix) const {
    std::size_t n = 0;
    for (const auto& r : backend.requests()) {
      if (r.path.size() >= suffix.size() &&
          r.path.compare(r.path.size() - suffix.size(), suffix.size(), suffix) == 0)
        ++n;
    }
    return n;
  }

  // Declared first: destroyed after the interface that talks to it.
  api::testing::TestBackend backend;
  TempDir dir;
  vx::testing::ScreenHarness h;
};

} // namespace vx::shell::testing
