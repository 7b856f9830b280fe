/*
 * Gives engine and screens access to the sync status; each function here goes through the store
 * that syncStatusStore() finds.
 */
#include "ui/core/sync/sync_status.h"

#include "ui/runtime/context.h"

#include <memory>

namespace vx::sync {

SyncStatusStore& syncStatusStore() {
  return ui::use<SyncStatusStore>();
}

SyncStatus getSyncStatus() {
  return syncStatusStore().state();
}

ui::Subscription subscribeSyncStatus(std::function<void(const SyncStatus&)> listener) {
  return syncStatusStore().subscribe(
      [listener = std::move(listener)](const SyncStatus& next, const SyncStatus&) {
        try {
          listener(next);
        } catch (...) {
          // A failing status listener must not stop the engine.
        }
      });
}

// Returns a reference into the store, whereas getSyncStatus() hands out a separate copy.
const SyncStatus& useSyncStatus() {
  return syncStatusStore().state();
}

} // namespace vx::sync
