/*
 * Keeps the forced-offline flag in memory, loads it on demand and writes changes through to
 * storage. Waiting callers share firstRead_, which readOnce finishes; hydrated_ decides whether
 * the read or an earlier setForcedOffline supplies the value. The free functions at the end
 * forward to the ForcedOffline that ui::use returns.
 */
#include "ui/core/storage/forced_offline.h"

#include "ui/runtime/context.h"
#include "ui/runtime/invalidate.h"
#include "ui/runtime/log.h"

#include <stdexcept>

namespace vx::storage {
namespace {

ui::Task<nlohmann::json> readStoredFlag(SyncStorage* storage, ui::Loop* loop) {
  co_await nextTurn(*loop);
  co_return storage->get(KEYS.forcedOffline);
}

ui::Loop& currentLoop() {
  auto* loop = ui::Loop::current();
  if (!loop) throw std::logic_error("the forced-offline flag needs the interface loop");
  return *loop;
}

} // namespace

ForcedOffline::ForcedOffline() : ForcedOffline(ui::use<SyncStorage>(), currentLoop()) {
}

ForcedOffline::ForcedOffline(SyncStorage& storage, ui::Loop& loop, Reader reader)
    : storage_(&storage), loop_(&loop), reader_(std::move(reader)), scope_(loop) {
  if (!reader_) {
    reader_ = [storage = storage_, loop = loop_] { return readStoredFlag(storage, loop); };
  }
}

ui::Task<void> ForcedOffline::ensureForcedOfflineHydrated() {
  if (hydrated_) co_return;
  if (!firstRead_) {
    // Created before the task is spawned, because readOnce calls finish() on it.
    firstRead_ = std::make_unique<SharedPending>(*loop_);
    scope_.spawn(readOnce());
  }
  co_await firstRead_->wait();
}

ui::Task<void> ForcedOffline::readOnce() {
  nlohmann::json stored;
  bool read = false;
  try {
    stored = co_await reader_();
    read = true;
  } catch (const std::exception& e) {
    logWarn("storage: reading the forced-offline flag failed: {}", e.what());
  } catch (...) {
    logWarn("storage: reading the forced-offline flag failed");
  }
  // A setForcedOffline made while the read ran is newer than what the read found.
  if (!hydrated_) {
    // The type test comes before get<bool>, which throws on a value that is not a boolean.
    value_ = read && stored.is_boolean() && stored.get<bool>();
    hydrated_ = true;
    ui::notifyStateChanged();
  }
  // Reached after a failed read too, since both handlers above swallow the exception; otherwise
  // the waiting callers would never go on.
  firstRead_->finish();
}

void ForcedOffline::setForcedOffline(bool value) {
  // Set before the comparison, so that even an unchanged value wins over a running read: after
  // setForcedOffline(false), a stored true found later is ignored.
  hydrated_ = true;
  if (value == value_) return;
  value_ = value;
  storage_->set(KEYS.forcedOffline, value);
  // value_ is already updated, so a listener that asks isForcedOffline() gets the new value.
  changed_.emitGuarded(
      [](const std::exception* e) {
        if (e)
          logWarn("forced-offline listener failed: {}", e->what());
        else
          logWarn("forced-offline listener failed");
      },
      value);
  ui::notifyStateChanged();
}

ui::Subscription ForcedOffline::subscribeForcedOffline(Listener listener) {
  return changed_.connect(std::move(listener));
}

bool isForcedOffline() {
  return ui::use<ForcedOffline>().isForcedOffline();
}

ui::Task<void> ensureForcedOfflineHydrated() {
  return ui::use<ForcedOffline>().ensureForcedOfflineHydrated();
}

void setForcedOffline(bool value) {
  ui::use<ForcedOffline>().setForcedOffline(value);
}

ui::Subscription subscribeForcedOffline(ForcedOffline::Listener listener) {
  return ui::use<ForcedOffline>().subscribeForcedOffline(std::move(listener));
}

} // namespace vx::storage
