#pragma once

// Test-only: the product screens inside the signed-in shell (the signed-in fixture with this
// area's routes), and the area's own ways to read and write the sandbox's records.

#include "sandbox/sandbox.h"
#include "sandbox/seed.h"
#include "testing/screen_harness.h"
#include "testing/signed_in_fixture.h"
#include "ui/core/api/api.h"
#include "ui/core/api/api_test_fixture.h"
#include "ui/core/session/auth_store.h"
#include "ui/core/session/session_test_support.h"
#include "ui/core/storage/database.h"
#include "ui/core/storage/token_vault.h"
#include "ui/core/sync/sync.h"
#include "ui/runtime/base64.h"
#include "ui/runtime/worker_pool.h"
#include "ui/screens/notifications/notifications_routes.h"
#include "ui/screens/products/products_routes.h"
#include "ui/screens/shell/shell_routes.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>
#include <string>

namespace vx::products::testing {

using nlohmann::json;
using session::testing::runTask;

inline void productRoutes(ui::RouteTable& routes) {
  shell::defineShellLayouts(routes);
  routes.add("(auth)/login", [](const ui::RouteMatch&) {
    struct Login final : ui::Screen {
      html::Node render() override { return html::h1("Log in"); }
    };
    return std::make_unique<Login>();
  });
  defineProductRoutes(routes);
  shell::defineShellRoutes(routes);
  notifications::defineNotificationRoutes(routes);
  shell::defineShellPlaceholders(routes);
}

class ProductsFixture : public ::vx::testing::SignedInFixture {
protected:
  ProductsFixture() : SignedInFixture(productRoutes) {
    // The device's clock a minute ahead of the sandbox's: an offline edit is then newer than
    // anything the sandbox stored during the test, as it would be in life.
    h.clock().setWall(sandbox::testing::kStartMs + 60000);
  }

  ~ProductsFixture() override { h.settle(); }

  void open(const std::string& path, int width = 1400) { SignedInFixture::open(path, width, 900); }

  // The sandbox's record, read directly.
  json serverProduct(const std::string& id) {
    httplib::Client c("127.0.0.1", sandbox.sandbox.port());
    auto r = c.Get(("/api/v1/products/" + id).c_str(), {{"Authorization", "Bearer " + token}});
    if (!r || r->status != 200) return json();
    return json::parse(r->body, nullptr, false);
  }
  json serverWrite(const std::string& method, const std::string& path, const json& body) {
    httplib::Client c("127.0.0.1", sandbox.sandbox.port());
    httplib::Headers auth{{"Authorization", "Bearer " + token}};
    std::string full = "/api/v1" + path;
    auto r = method == "POST" ? c.Post(full.c_str(), auth, body.dump(), "application/json")
                              : c.Put(full.c_str(), auth, body.dump(), "application/json");
    return r ? json::parse(r->body, nullptr, false) : json();
  }

  // Presses the shell's "Save" of the unsaved-changes bar and waits for the backend.
  void saveFromBar() {
    h.button("Save").click();
    h.settle();
  }

  // Every request is refused (the connection closes without an answer) until cleared.
  void goOffline() { sandbox.sandbox.dropNext("*", 100000); }
  void comeBackOnline() { sandbox.sandbox.clearFaults(); }

  // What the last "save" effect wrote.
  json lastSave() {
    auto saves = h.view().effectsOfKind("save");
    return saves.empty() ? json() : saves.back();
  }
  static std::string decoded(const json& save) {
    return base64Decode(save.value("base64", "")).value_or("");
  }
};

} // namespace vx::products::testing
