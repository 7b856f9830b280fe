#pragma once

// The offline sync engine: everything the session, the shell and the screens use.
//
//   tables        SYNC_TABLES, getTableStore, hydrateAll, clearAllTables, readTable,
//                 getCacheGeneration, useSyncedTable                    (sync_tables.h,
//                 synced_table.h)
//   queue         enqueue, enqueueUpsert, enqueueDelete, outboxSnapshot, outboxSize,
//                 subscribeOutbox, nextBatch, removeByIds, markFailed, clearOutbox, mintId,
//                 mintObjectIdHex                                       (outbox.h, ids.h)
//   engine        startSync, stopSync, pull, drain, refreshNow, clearSyncMeta, getSyncStatus,
//                 subscribeSyncStatus, useSyncStatus                    (sync_engine.h,
//                 sync_status.h)
//   writers       saveProductEditOffline, deleteProductOffline, saveCustomerEditOffline,
//                 createCustomerOffline, createOfflineOrder, canSellOffline, receiptRedirectUrl
//                                                                       (offline_writers.h,
//                                                                       offline_order.h)
//   queries       cachedOrders, cachedProducts, cachedCustomers         (cached_queries.h)
//   rejected      rejectedChanges, exportRejectedChangesCsv/Json, dismissRejectedChanges
//                                                                       (rejected_changes.h)
//   components    OfflineToggle, OfflineModeSwitch, SyncStatusPill, RejectedChangesNotice,
//                 OfflineSalesBanner, SyncEmpty  (ui/screens/sync/sync_components.h)
//
// Sign-in (and start-up with a stored session):
//   SyncOptions o;
//   o.getToken = [] { return tokenVault.getToken(); };
//   o.accountId = sellerId;                    // whose queue this is
//   o.onStatus = [](const SyncStatus&) { ... };  // optional
//   startSync(std::move(o));
// startSync puts back the account's entries set aside at an earlier sign-out, and sets aside
// any queued entry of another account, so an entry is only ever sent under its own account.
//
// Sign-out (the session's logout), in this order:
//   1. if (pendingForSignOut() > 0) ask the person: "Sync now" runs `co_await syncNow()` (true
//      when everything reached the backend), or sign out keeping the changes for next time.
//   2. stopSync();                        // no request of this session runs or starts any more
//   3. setAsideQueueForAccount(sellerId); // unsent entries wait for this account's next sign-in;
//                                         // on false skip step 5: the entries stay queued, tagged
//                                         // with their account, and are never sent for another
//   4. clearAllTables();                  // advances the cache generation
//   5. clearOutbox();                     // empty after step 3
//   6. clearSyncMeta();
//   then remove the token and the session's records. A sign-out for an expired token runs the
// same steps without step 1: the entries are set aside, never lost.

#include "ui/core/sync/cached_queries.h"
#include "ui/core/sync/ids.h"
#include "ui/core/sync/offline_order.h"
#include "ui/core/sync/offline_writers.h"
#include "ui/core/sync/outbox.h"
#include "ui/core/sync/product_write_publisher.h"
#include "ui/core/sync/rejected_changes.h"
#include "ui/core/sync/sync_engine.h"
#include "ui/core/sync/sync_status.h"
#include "ui/core/sync/sync_tables.h"
#include "ui/core/sync/synced_table.h"

namespace vx::sync {

// Background sync registration: a desktop application syncs only while it runs, so these do
// nothing (the task name "vendrix-background-sync" stays reserved).
inline constexpr std::string_view kBackgroundSyncTask = "vendrix-background-sync";
inline void registerBackgroundSync() {
}
inline void unregisterBackgroundSync() {
}

} // namespace vx::sync
