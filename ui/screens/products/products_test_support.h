#pragma once

// Test-only: the product screens inside the signed-in shell, on a virtual clock, against the
// in-process sandbox backend on 127.0.0.1, signed in as the demo shop's owner (the sync engine
// runs as it does after a real sign-in).

#include "sandbox/sandbox.h"
#include "sandbox/seed.h"
#include "testing/screen_harness.h"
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
using session::testing::Profile;
using session::testing::QuickSandbox;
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

// Signs in with the password and the e-mailed code, as the sign-in screen does.
inline ui::Task<std::string> signInTask(sandbox::Sandbox* backend, std::string email,
                                        std::string password) {
  api::Response challenge = co_await api::authAPI::login(email, password);
  std::string id = challenge ? challenge->data.value("challenge_id", "") : "";
  (void)co_await api::authAPI::sendLoginCode(id, "email");
  std::string code = backend->lastSignInCode(email).value_or("");
  api::Response verified = co_await api::authAPI::verifyLoginCode(id, code);
  std::string token = verified ? verified->data.value("token", "") : "";
  json seller = verified ? verified->data.value("seller", json()) : json();
  co_await session::useAuthStore().completeLogin(token, seller);
  co_return token;
}

class ProductsFixture : public ::testing::Test {
protected:
  ProductsFixture() : h(productRoutes) {
    auto& context = h.context();
    db = &context.put(std::make_shared<storage::Database>(profile.dir()));
    vault = &context.put(std::make_shared<storage::TokenVault>(
        *db, h.loop(), context.get<ui::WorkerPool>(), profile.secrets));
    api::api().setBackendUrl(backend.sandbox.url());
    // The device's clock a minute ahead of the sandbox's (the system's): an offline edit is
    // then newer than anything the sandbox stored during the test, as it would be in life.
    using namespace std::chrono;
    h.clock().setWall(duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count() +
                      60000);
  }

  ~ProductsFixture() override { h.settle(); }

  // Signs in as the demo owner and lets the first pull fill the local tables.
  void signIn() {
    vault->startLoading();
    h.settle();
    auto out = runTask(h, signInTask(&backend.sandbox, backend.ownerEmail(), backend.password()));
    ASSERT_TRUE(out->value) << api::testing::messageOf(out->error);
    token = *out->value;
    h.settle();
    ASSERT_TRUE(session::useAuthStore().state().isAuthenticated);
  }

  void open(const std::string& path, int width = 1400) {
    h.open(path, width, 900);
    h.settle();
  }

  // The sandbox's record, read directly.
  json serverProduct(const std::string& id) {
    httplib::Client c("127.0.0.1", backend.sandbox.port());
    auto r = c.Get(("/api/v1/products/" + id).c_str(), {{"Authorization", "Bearer " + token}});
    if (!r || r->status != 200) return json();
    return json::parse(r->body, nullptr, false);
  }
  json serverWrite(const std::string& method, const std::string& path, const json& body) {
    httplib::Client c("127.0.0.1", backend.sandbox.port());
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
  void goOffline() { backend.sandbox.dropNext("*", 100000); }
  void comeBackOnline() { backend.sandbox.clearFaults(); }

  // What the last "save" effect wrote.
  json lastSave() {
    auto saves = h.view().effectsOfKind("save");
    return saves.empty() ? json() : saves.back();
  }
  static std::string decoded(const json& save) {
    return base64Decode(save.value("base64", "")).value_or("");
  }

  QuickSandbox backend; // first: it outlives the interface that talks to it
  Profile profile;
  vx::testing::ScreenHarness h;
  storage::Database* db = nullptr;
  storage::TokenVault* vault = nullptr;
  std::string token;
};

} // namespace vx::products::testing
