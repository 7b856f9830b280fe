#pragma once

#include "ui/core/storage/shared_pending.h"
#include "ui/core/storage/sync_storage.h"
#include "ui/runtime/scope.h"
#include "ui/runtime/signal.h"

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>

namespace vx::storage {

// The persisted forced-offline flag (KEYS.forcedOffline), one per running interface.
//
//   isForcedOffline              the value in memory; false until loaded.
//   ensureForcedOfflineHydrated  loads it once: the first call starts one read, and every call
//                                made before it completes waits for that same read; later calls
//                                go on at once. Only a stored boolean true loads as true; a
//                                failed read leaves false. The read completes on a later loop
//                                turn, and does not overwrite a setForcedOffline made meanwhile.
//   setForcedOffline             marks the flag loaded; an unchanged value does nothing else;
//                                otherwise sets it, writes it through `storage` and calls every
//                                listener with it (a listener that throws is skipped).
//   subscribeForcedOffline       adds a listener; it is removed when the subscription goes.
class ForcedOffline {
public:
  using Listener = std::function<void(bool)>;
  // Reads the stored value. The default reads `storage` on the loop's next turn; tests give one
  // that counts reads or completes when they say.
  using Reader = std::function<ui::Task<nlohmann::json>()>;

  ForcedOffline(); // the running interface's storage and loop
  ForcedOffline(SyncStorage& storage, ui::Loop& loop, Reader reader = nullptr);
  ForcedOffline(const ForcedOffline&) = delete;
  ForcedOffline& operator=(const ForcedOffline&) = delete;

  bool isForcedOffline() const { return value_; }
  bool isHydrated() const { return hydrated_; }
  ui::Task<void> ensureForcedOfflineHydrated();
  void setForcedOffline(bool value);
  ui::Subscription subscribeForcedOffline(Listener listener);

private:
  ui::Task<void> readOnce();

  SyncStorage* storage_;
  ui::Loop* loop_;
  Reader reader_;
  bool value_ = false;
  bool hydrated_ = false;
  std::unique_ptr<SharedPending> firstRead_;
  ui::Signal<bool> changed_;
  ui::Scope scope_; // last: its tasks end before the fields they use
};

// The running interface's flag, under the names the rest of the interface uses.
bool isForcedOffline();
ui::Task<void> ensureForcedOfflineHydrated();
void setForcedOffline(bool value);
ui::Subscription subscribeForcedOffline(ForcedOffline::Listener listener);

} // namespace vx::storage
