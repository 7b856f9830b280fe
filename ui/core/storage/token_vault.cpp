#include "ui/core/storage/token_vault.h"

#include "ui/core/storage/local_storage.h"
#include "ui/runtime/context.h"
#include "ui/runtime/invalidate.h"
#include "ui/runtime/log.h"

#include <stdexcept>

namespace vx::storage {
namespace {

ui::Loop& currentLoop() {
  auto* loop = ui::Loop::current();
  if (!loop) throw std::logic_error("the token vault needs the interface loop");
  return *loop;
}

// Jobs for the worker pool, built outside any coroutine body; they own copies of their input.
std::function<SecretBackend::Lookup()> lookupJob(std::shared_ptr<SecretBackend> backend,
                                                 std::string profile) {
  return [backend = std::move(backend), profile = std::move(profile)] {
    return backend->lookup(profile);
  };
}

std::function<SecretBackend::Outcome()> writeJob(std::shared_ptr<SecretBackend> backend,
                                                 std::string profile,
                                                 std::optional<std::string> token) {
  return [backend = std::move(backend), profile = std::move(profile), token = std::move(token)] {
    return token ? backend->store(profile, *token) : backend->remove(profile);
  };
}

SecretBackend::Lookup failedLookup(std::string error) {
  SecretBackend::Lookup lookup;
  lookup.error = std::move(error);
  return lookup;
}

SecretBackend::Outcome failedOutcome(std::string error) {
  SecretBackend::Outcome outcome;
  outcome.error = std::move(error);
  return outcome;
}

// A reason is written to the log; make sure it cannot carry the token.
std::string scrub(std::string text, const std::optional<std::string>& token) {
  if (!token || token->empty()) return text;
  for (auto at = text.find(*token); at != std::string::npos; at = text.find(*token, at))
    text.replace(at, token->size(), "…");
  return text;
}

} // namespace

TokenVault::TokenVault()
    : TokenVault(ui::use<Database>(), currentLoop(), ui::use<ui::WorkerPool>(),
                 makeLibsecretBackend()) {
}

TokenVault::TokenVault(Database& db, ui::Loop& loop, ui::WorkerPool& pool,
                       std::shared_ptr<SecretBackend> backend)
    : db_(&db), loop_(&loop), pool_(&pool), backend_(std::move(backend)),
      profile_(db.directory().string()), scope_(loop) {
}

TokenVault::~TokenVault() {
  // A lookup held by an unlock prompt would otherwise keep the worker pool from being joined.
  backend_->cancelPending();
}

void TokenVault::startLoading() {
  if (load_) return;
  load_ = std::make_unique<SharedPending>(*loop_);
  scope_.spawn(loadOnce());
}

ui::Task<void> TokenVault::ensureLoaded() {
  startLoading();
  co_await load_->wait();
}

ui::Task<bool> TokenVault::loadedWithin(ui::Millis limitMs) {
  startLoading();
  if (loaded_) co_return true;
  ui::Completion<bool> first(*loop_);
  auto resolver = first.resolver();
  const auto timer = loop_->setTimeout(limitMs, [resolver] { resolver.resolve(false); });
  scope_.spawn(resolveWhenLoaded(resolver));
  const bool loaded = co_await first; // only the first answer counts
  loop_->cancel(timer);
  co_return loaded;
}

ui::Task<void> TokenVault::resolveWhenLoaded(ui::Completion<bool>::Resolver resolver) {
  co_await load_->wait();
  resolver.resolve(true);
}

ui::Task<void> TokenVault::loadOnce() {
  SecretBackend::Lookup found;
  try {
    found = co_await ui::runOffThread<SecretBackend::Lookup>(*loop_, *pool_,
                                                             lookupJob(backend_, profile_));
  } catch (const std::exception& e) {
    found = failedLookup(e.what());
  }
  LocalStorage local(*db_);
  const auto kept = local.getItem(kTokenKey);
  const bool stale = local.getItem(kStaleKey).has_value();
  if (!found.ok) noteFallback(found.error, kept);
  if (!changedBeforeLoad_) {
    if (kept) {
      token_ = kept;
    } else if (!stale && found.ok) {
      token_ = found.token;
    }
    // The secret store answers now but holds an out-of-date state: bring it up to date (which
    // also moves a copy kept in the profile database over to it).
    if (found.ok && (kept || stale)) scheduleWrite();
  }
  loaded_ = true;
  load_->finish();
  ui::notifyStateChanged();
}

void TokenVault::setToken(std::string token) {
  token_ = std::move(token);
  changed();
}

void TokenVault::clearToken() {
  token_.reset();
  changed();
}

void TokenVault::changed() {
  if (!loaded_) changedBeforeLoad_ = true;
  // Until the background write lands, the secret store's copy is out of date, and so is any
  // copy in the profile database: a crash from here on must not bring either back.
  LocalStorage local(*db_);
  local.removeItem(kTokenKey);
  local.setItem(kStaleKey, "1");
  scheduleWrite();
}

void TokenVault::scheduleWrite() {
  if (writing_) {
    writeAgain_ = true;
    return;
  }
  writing_ = true;
  scope_.spawn(writeLatest());
}

ui::Task<void> TokenVault::writeLatest() {
  do {
    writeAgain_ = false;
    const auto token = token_;
    SecretBackend::Outcome outcome;
    try {
      outcome = co_await ui::runOffThread<SecretBackend::Outcome>(
          *loop_, *pool_, writeJob(backend_, profile_, token));
    } catch (const std::exception& e) {
      outcome = failedOutcome(e.what());
    }
    if (writeAgain_) continue; // a newer change is written next and decides what is kept
    LocalStorage local(*db_);
    if (outcome.ok) {
      local.removeItem(kTokenKey);
      local.removeItem(kStaleKey);
      fallback_ = false;
    } else {
      noteFallback(outcome.error, token);
      if (token) local.setItem(kTokenKey, *token);
    }
  } while (writeAgain_);
  writing_ = false;
  if (auto waiting = std::move(written_)) waiting->finish();
}

ui::Task<void> TokenVault::flush() {
  if (!writing_) co_return;
  if (!written_) written_ = std::make_unique<SharedPending>(*loop_);
  co_await written_->wait();
}

void TokenVault::noteFallback(std::string reason, const std::optional<std::string>& token) {
  fallback_ = true;
  if (fallbackLogged_) return;
  fallbackLogged_ = true;
  logWarn("token: no secret service ({}); the sign-in token is kept in the profile database, "
          "protected by the 0700 mode of {}",
          scrub(scrub(std::move(reason), token), token_), profile_);
}

} // namespace vx::storage
