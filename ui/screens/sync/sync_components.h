#pragma once

#include "ui/core/sync/sync_status.h"
#include "ui/runtime/html.h"

#include <cstdint>
#include <string>

namespace vx::sync {

// The sync status as the shell and the list screens show it. Each is a component: a function
// returning the node, with its handlers, for the screen that renders it (the handlers die with
// that screen).

// The top bar's switch: "Offline" when forced offline, "Online" when online, else "No signal";
// a crossed-out cloud unless online and not forced; while forced offline with queued changes a
// badge with their number ("99+" above 99). Pressing it toggles the forced-offline flag.
html::Node OfflineToggle();
// The narrow layout's More panel row: the same switch titled "Offline mode" with its subtitle.
html::Node OfflineModeSwitch();
std::string offlineModeSubtitle(const SyncStatus& status);

// A dot and a label ("Synced", "Syncing · 3", "Offline · 2 queued", "Offline mode"); pressing it
// runs refreshNow. While changes were refused it carries the rejected-changes notice too.
html::Node SyncStatusPill();
std::string syncPillLabel(const SyncStatus& status);
std::string syncPillColor(const SyncStatus& status);

// "1 change was rejected by the server" with "Export" (a CSV file) and "Dismiss"; nothing while
// there are none.
html::Node RejectedChangesNotice();

// The orders list's banner while sales wait in the queue: "3 sales recorded offline", "Oldest
// 5m ago · syncs automatically, KRA receipts follow", "Syncing…" while a pull or push runs.
html::Node OfflineSalesBanner();
// "just now", "5m ago", "2h ago" for an age in milliseconds.
std::string offlineAgeText(std::int64_t ageMs);

// The empty state of lists that read synced tables.
struct SyncEmptyOptions {
  SyncEmptyOptions() {}
  std::string query;         // the list's search text
  std::string noResultsText; // the list's own text for a search without results
};
html::Node SyncEmpty(const SyncEmptyOptions& options = SyncEmptyOptions());

} // namespace vx::sync
