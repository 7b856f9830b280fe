#pragma once

#include "ui/runtime/store.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace vx::sync {

// What the interface shows about syncing.
struct SyncStatus {
  bool online = true;           // the last pull or push reached the backend
  bool forcedOffline = false;   // the forced-offline flag
  bool streamConnected = false; // the change stream is open
  std::optional<std::string> lastPulledAt;
  std::size_t pending = 0;              // queue entries
  bool syncing = false;                 // a pull or push is running
  std::optional<std::string> lastError; // "unauthorized", or the text of the last failure
  std::size_t rejected = 0;             // changes the backend refused, kept for the merchant

  bool operator==(const SyncStatus&) const = default;
};

class SyncStatusStore : public ui::Store<SyncStatus> {};

SyncStatusStore& syncStatusStore();
SyncStatus getSyncStatus();
// The listener gets the status after every change, until the subscription goes.
ui::Subscription subscribeSyncStatus(std::function<void(const SyncStatus&)> listener);
// For screens: the current status (the screen renders again when it changes).
const SyncStatus& useSyncStatus();

} // namespace vx::sync
