#include "ui/core/session/auth_store.h"

#include "ui/core/api/requester.h"
#include "ui/core/api/seller_api.h"
#include "ui/core/session/session_sync.h"
#include "ui/core/storage/local_storage.h"
#include "ui/core/storage/shared_pending.h"
#include "ui/core/storage/token_vault.h"
#include "ui/runtime/log.h"

namespace vx::session {

using nlohmann::json;

namespace {

std::string idOf(const json& record) {
  if (!record.is_object()) return {};
  auto it = record.find("_id");
  return it != record.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Clears a flag when the scope ends, however it ends.
struct LoadingGuard {
  AuthStore* store;
  ~LoadingGuard() {
    store->set([](AuthState& s) { s.isLoading = false; });
  }
};

json parseRecord(const std::optional<std::string>& text) {
  if (!text) return nullptr;
  json parsed = json::parse(*text, nullptr, false);
  if (parsed.is_discarded() || !parsed.is_object()) return json::value_t::discarded;
  return parsed;
}

} // namespace

std::string accountIdOf(const json& seller, const json& staff) {
  if (staff.is_object()) return idOf(staff);
  return idOf(seller);
}

AuthStore::AuthStore() {
  requester_ = &api::api();
  // The token source of every request: the vault's memory, read afresh each time. A context
  // without a vault (a test that never signs in) has no token.
  ui::Context* context = &ui::Context::current();
  requester_->setGetToken([context]() -> std::optional<std::string> {
    if (!context->has<storage::TokenVault>()) return std::nullopt;
    return context->get<storage::TokenVault>().getToken();
  });
  requester_->setAwaitToken([this] { return awaitToken(); });
  requester_->setOnUnauthorized([this] {
    // A handler call after sign-out does nothing.
    if (state().isAuthenticated) spawn(logout());
  });
}

AuthStore::~AuthStore() {
  // The requester may outlive this store within the context: leave it nothing pointing here.
  requester_->setOnUnauthorized(nullptr);
  requester_->setGetToken(nullptr);
  requester_->setAwaitToken(nullptr);
  scope_.reset();
}

void AuthStore::spawn(ui::Task<void> task) {
  if (!scope_) scope_ = std::make_unique<ui::Scope>();
  scope_->spawn(std::move(task));
}

void AuthStore::markReady() {
  set([](AuthState& s) { s.isReady = true; });
}

std::string AuthStore::accountId() const {
  if (!state().isAuthenticated) return {};
  return accountIdOf(state().seller, state().staff);
}

ui::Task<void> AuthStore::awaitToken() {
  if (!state().awaitingKeyring) co_return;
  co_await ui::use<storage::TokenVault>().ensureLoaded();
}

ui::Task<void> AuthStore::initialize() {
  auto& vault = ui::use<storage::TokenVault>();
  storage::LocalStorage local;
  std::optional<std::string> sellerText = local.getItem(kSellerDataKey);
  std::optional<std::string> staffText = local.getItem(kStaffDataKey);
  // Without a cached session there is nothing the token could restore: sign-in at once (it sets
  // a token of its own, which the read still under way does not overwrite).
  if (!sellerText) {
    markReady();
    co_return;
  }
  const bool inTime = co_await vault.loadedWithin(kTokenWaitMs);
  std::optional<std::string> token = vault.getToken();
  if (inTime && (!token || token->empty())) {
    markReady();
    co_return;
  }
  json seller = parseRecord(sellerText);
  json staff = parseRecord(staffText);
  if (seller.is_discarded() || staff.is_discarded() || idOf(seller).empty()) {
    // A cached record that does not parse starts signed out; its keys would only mislead.
    logWarn("[session] The cached session could not be read; signing in again is needed");
    vault.clearToken();
    local.removeItem(kSellerDataKey);
    local.removeItem(kStaffDataKey);
    markReady();
    co_return;
  }

  // The cached session is usable at once, even when the backend cannot be reached or the
  // keyring is still locked.
  const std::uint64_t generation = ++sessionGeneration_;
  set([&](AuthState& s) {
    s.seller = seller;
    s.token = inTime ? token : std::nullopt;
    s.staff = staff;
    s.isAuthenticated = true;
    s.isStaff = staff.is_object();
    s.awaitingKeyring = !inTime;
  });
  std::string account = accountIdOf(seller, staff);
  co_await sessionSync().start(account);

  if (!inTime) {
    logInfo("[session] The secret store has not answered yet; the cached session runs without "
            "its token until it does");
    markReady();
    co_await vault.ensureLoaded();
    if (generation != sessionGeneration_) co_return; // signed out or in meanwhile
    token = vault.getToken();
    if (!token || token->empty()) {
      logWarn("[session] The secret store holds no token for the cached session; signing out");
      co_await logout();
      co_return;
    }
    set([&](AuthState& s) {
      s.token = token;
      s.awaitingKeyring = false;
    });
    sessionSync().tokenArrived();
  }

  // No network, time limit: keep the cached session.
  api::Response answer = co_await api::sellerAPI::getProfile();
  if (answer && generation == sessionGeneration_ && answer->data.is_object()) {
    local.setItem(kSellerDataKey, answer->data.dump());
    set([&](AuthState& s) { s.seller = answer->data; });
  }
  const bool unauthorized = !answer && answer.error().status() == 401;
  if (unauthorized && generation == sessionGeneration_) co_await logout();
  markReady();
}

ui::Task<void> AuthStore::startSession(std::string token, json seller, json staff) {
  if (token.empty() || idOf(seller).empty()) throw InvalidSessionError();
  if (!staff.is_null() && !staff.is_object()) throw InvalidSessionError();
  const std::string account = accountIdOf(seller, staff);
  // Another account's session still active (an invitation accepted while signed in): end it
  // first, so its tables and queue are never used under the new token.
  if (state().isAuthenticated && accountId() != account) co_await logout();

  storage::LocalStorage local;
  ui::use<storage::TokenVault>().setToken(token);
  local.setItem(kSellerDataKey, seller.dump());
  if (staff.is_object())
    local.setItem(kStaffDataKey, staff.dump());
  else
    local.removeItem(kStaffDataKey);

  // The engine first (it reads the token from the vault), then the session: once the session is
  // set, the sign-in stack hands over to the app on the next render.
  co_await sessionSync().start(account);
  ++sessionGeneration_;
  set([&](AuthState& s) {
    s.seller = seller;
    s.token = token;
    s.staff = staff;
    s.isAuthenticated = true;
    s.isStaff = staff.is_object();
    s.isLoading = false;
    s.awaitingKeyring = false;
  });
}

ui::Task<void> AuthStore::completeLogin(std::string token, json seller, json staff) {
  co_await startSession(std::move(token), std::move(seller), std::move(staff));
}

ui::Task<void> AuthStore::loginAsStaff(std::string token, json staff, json seller) {
  if (!staff.is_object()) throw InvalidSessionError();
  co_await startSession(std::move(token), std::move(seller), std::move(staff));
}

ui::Task<void> AuthStore::logout() {
  if (loggingOut_) {
    auto running = loggingOut_;
    co_await running->wait();
    co_return;
  }
  auto* loop = ui::Loop::current();
  loggingOut_ = std::make_shared<storage::SharedPending>(*loop);
  auto running = loggingOut_;
  co_await runLogout();
  loggingOut_.reset();
  running->finish();
}

ui::Task<void> AuthStore::runLogout() {
  const std::string account = accountIdOf(state().seller, state().staff);
  // The sign-out steps' requests must not wait for a keyring the person has given up on.
  set([](AuthState& s) { s.awaitingKeyring = false; });
  for (auto& step : signOutSteps_) {
    try {
      co_await step();
    } catch (const std::exception& e) {
      logWarn("[session] A sign-out step failed: {}", e.what());
    }
  }
  auto& sync = sessionSync();
  try {
    co_await sync.stop();
  } catch (const std::exception& e) {
    logWarn("[session] Stopping sync failed at sign-out: {}", e.what());
  }
  try {
    co_await sync.clearAccountData(account);
  } catch (const std::exception& e) {
    logError("[session] Clearing the local cache failed at sign-out: {}", e.what());
  }
  ui::use<storage::TokenVault>().clearToken();
  storage::LocalStorage local;
  local.removeItem(kSellerDataKey);
  local.removeItem(kStaffDataKey);
  ++sessionGeneration_;
  set([](AuthState& s) {
    s.seller = nullptr;
    s.token.reset();
    s.staff = nullptr;
    s.isAuthenticated = false;
    s.isStaff = false;
    s.awaitingKeyring = false;
  });
}

ui::Task<void> AuthStore::loadSellerProfile() {
  const std::uint64_t generation = sessionGeneration_;
  // A failure is ignored: the stored record stays.
  api::Response answer = co_await api::sellerAPI::getProfile();
  if (answer && generation == sessionGeneration_ && state().isAuthenticated &&
      answer->data.is_object())
    setSeller(answer->data);
}

void AuthStore::setSeller(json seller) {
  storage::LocalStorage().setItem(kSellerDataKey, seller.dump());
  set([&](AuthState& s) { s.seller = std::move(seller); });
}

void AuthStore::setStaff(json staff) {
  storage::LocalStorage().setItem(kStaffDataKey, staff.dump());
  set([&](AuthState& s) { s.staff = std::move(staff); });
}

bool AuthStore::hasPermission(std::string_view key) const {
  const AuthState& s = state();
  if (!s.isAuthenticated) return false;
  if (!s.isStaff) return true;
  auto it = s.staff.is_object() ? s.staff.find("permissions") : s.staff.end();
  if (!s.staff.is_object() || it == s.staff.end() || !it->is_array()) return false;
  for (const auto& p : *it) {
    if (p.is_string() && p.get_ref<const std::string&>() == key) return true;
  }
  return false;
}

ui::Task<api::Response> AuthStore::login(std::string email, std::string password) {
  set([](AuthState& s) { s.isLoading = true; });
  LoadingGuard guard{this};
  co_return co_await api::authAPI::login(email, password);
}

ui::Task<api::Response> AuthStore::register_(api::Registration registration) {
  set([](AuthState& s) { s.isLoading = true; });
  LoadingGuard guard{this};
  co_return co_await api::authAPI::register_(registration);
}

void AuthStore::addSignOutStep(std::function<ui::Task<void>()> step) {
  signOutSteps_.push_back(std::move(step));
}

} // namespace vx::session
