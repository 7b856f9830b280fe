#pragma once

// Test-only: the interface on a virtual clock with a profile of its own, talking to an in-process
// sandbox backend (or a scripted one) on 127.0.0.1. Shared by the session, sign-in and invitation
// tests.

#include "sandbox/sandbox.h"
#include "testing/screen_harness.h"
#include "ui/app/routes.h"
#include "ui/core/api/api_test_fixture.h"
#include "ui/core/api/requester.h"
#include "ui/core/session/auth_store.h"
#include "ui/core/storage/database.h"
#include "ui/core/storage/local_storage.h"
#include "ui/core/storage/secret_backend.h"
#include "ui/core/storage/token_vault.h"
#include "ui/runtime/base64.h"
#include "ui/runtime/log.h"
#include "ui/runtime/worker_pool.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace vx::session::testing {

using api::testing::Outcome;

// Runs a task in the app's scope and waits (in real time) for its answers.
template <class T>
std::shared_ptr<Outcome<api::testing::UnwrappedT<T>>> runTask(::vx::testing::ScreenHarness& h,
                                                              ui::Task<T> task) {
  auto out = std::make_shared<Outcome<api::testing::UnwrappedT<T>>>();
  h.app().spawn(api::testing::capture(std::move(task), out));
  for (int i = 0; i < 50 && !out->done; ++i)
    h.settle();
  return out;
}

// A token shaped like the backend's, expiring at `exp` (seconds since the epoch).
inline std::string jwtExpiringAt(std::int64_t exp) {
  auto url = [](std::string_view bytes) {
    std::string text = base64Encode(bytes);
    for (char& c : text) {
      if (c == '+') c = '-';
      if (c == '/') c = '_';
    }
    while (!text.empty() && text.back() == '=')
      text.pop_back();
    return text;
  };
  return url(R"({"alg":"HS256","typ":"JWT"})") + "." +
         url(nlohmann::json{{"exp", exp}, {"sub", "test"}}.dump()) + ".sig";
}

// A secret store in memory (the real one needs a D-Bus session and a keyring).
class MemorySecretStore final : public storage::SecretBackend {
public:
  Lookup lookup(const std::string& profile) override {
    std::lock_guard lock(mutex_);
    Lookup l;
    l.ok = true;
    if (auto it = items_.find(profile); it != items_.end()) l.token = it->second;
    return l;
  }
  Outcome store(const std::string& profile, const std::string& token) override {
    std::lock_guard lock(mutex_);
    items_[profile] = token;
    return {true, {}};
  }
  Outcome remove(const std::string& profile) override {
    std::lock_guard lock(mutex_);
    items_.erase(profile);
    return {true, {}};
  }

private:
  std::mutex mutex_;
  std::map<std::string, std::string> items_;
};

// A profile directory that outlives one run of the interface (a restart reuses it).
class Profile {
public:
  Profile() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vx-session-XXXXXX").string();
    root_ = ::mkdtemp(pattern.data());
  }
  ~Profile() {
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
  Profile(const Profile&) = delete;
  Profile& operator=(const Profile&) = delete;
  std::filesystem::path dir() const { return root_ / "profile"; }
  std::shared_ptr<MemorySecretStore> secrets = std::make_shared<MemorySecretStore>();

private:
  std::filesystem::path root_;
};

// The demo backend, quiet and quick (few password rounds, no background ticks).
inline sandbox::SandboxOptions quickSandboxOptions() {
  sandbox::SandboxOptions o;
  o.passwordIterations = 1000;
  o.backgroundTicks = false;
  o.demoPassword = "Karibu#2025";
  o.log = [](const std::string&) {};
  return o;
}

// The sandbox's clock is the system's plus `ahead`, so a test can let its code timers pass.
class QuickSandbox {
public:
  QuickSandbox() : sandbox(optionsWithClock()) {
    if (!sandbox.start()) throw std::runtime_error("sandbox: " + sandbox.error());
  }
  void advance(std::int64_t ms) { ahead += ms; }
  std::atomic<std::int64_t> ahead{0};
  sandbox::Sandbox sandbox;
  std::string ownerEmail() const { return sandbox.demoCredentials().email; }
  std::string password() const { return sandbox.demoCredentials().password; }

private:
  sandbox::SandboxOptions optionsWithClock() {
    auto o = quickSandboxOptions();
    o.clock = [this] {
      using namespace std::chrono;
      return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count() +
             ahead.load();
    };
    return o;
  }
};

// One run of the interface: the screen harness with the profile's database and token vault, and
// the requester pointed at `backendUrl`.
class AppRun {
public:
  // `secrets` stands in for the profile's own store (a keyring that answers late, say).
  AppRun(Profile& profile, const std::string& backendUrl,
         std::shared_ptr<storage::SecretBackend> secrets = nullptr)
      : AppRun(profile, backendUrl, app::defineRoutes, std::move(secrets)) {}
  // With the routes a test gives (an area inside the signed-in shell, say).
  AppRun(Profile& profile, const std::string& backendUrl,
         std::function<void(ui::RouteTable&)> routes,
         std::shared_ptr<storage::SecretBackend> secrets = nullptr)
      : harness(std::move(routes)) {
    auto& context = harness.context();
    db = &context.put(std::make_shared<storage::Database>(profile.dir()));
    vault = &context.put(
        std::make_shared<storage::TokenVault>(*db, harness.loop(), context.get<ui::WorkerPool>(),
                                              secrets ? std::move(secrets) : profile.secrets));
    api::api().setBackendUrl(backendUrl);
  }

  // What the interface does when it is created: read the token in the background, restore.
  void startUp() {
    vault->startLoading();
    harness.app().spawn(useAuthStore().initialize());
  }

  AuthStore& store() { return useAuthStore(); }
  std::optional<std::string> item(std::string_view key) {
    return storage::LocalStorage(*db).getItem(key);
  }

  // Types e-mail and password, asks for the code by e-mail and enters what the sandbox sent.
  void signIn(sandbox::Sandbox& backend, const std::string& email, const std::string& password) {
    auto& h = harness;
    h.open("/login");
    h.settle(); // the start-up restore (the token vault reads in the background)
    h.byLabel("Email").fill(email);
    h.button("Continue").click();
    h.byLabel("Password").fill(password);
    h.button("Sign In").click();
    h.settle();
    ASSERT_TRUE(h.sees("Choose how to")) << h.visibleText();
    h.button("Send code").click();
    h.settle();
    auto code = backend.lastSignInCode(email);
    ASSERT_TRUE(code) << h.visibleText();
    for (int i = 0; i < 5; ++i)
      h.byLabel("Digit " + std::to_string(i + 1)).type(code->substr(i, 1));
    // The sixth digit submits: the screen may be gone before the harness looks at it again, so
    // it is entered as one input event.
    h.byLabel("Digit 6").fill(code->substr(5, 1));
    h.settle();
    ASSERT_TRUE(store().state().isAuthenticated) << h.visibleText();
  }

  ::vx::testing::ScreenHarness harness;
  storage::Database* db = nullptr;
  storage::TokenVault* vault = nullptr;
};

} // namespace vx::session::testing
