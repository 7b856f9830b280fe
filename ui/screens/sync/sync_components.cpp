/*
 * Turns the sync status into the switch, pill, notice, banner and empty state that screens show.
 * The components read the status afresh when rendered, and the text and colour helpers depend on
 * nothing but their arguments. Where forced offline is tested along with the connection, it comes
 * first, so a person's choice outranks what the network reports. Handlers that must wait start
 * coroutines: refresh and retry on the sync engine, export and dismissal on the app.
 */
#include "ui/screens/sync/sync_components.h"

#include "ui/core/storage/forced_offline.h"
#include "ui/core/sync/outbox.h"
#include "ui/core/sync/rejected_changes.h"
#include "ui/core/sync/sync_engine.h"
#include "ui/core/sync/sync_time.h"
#include "ui/runtime/app.h"

#include <cmath>
#include <fmt/format.h>

namespace vx::sync {

using namespace html;

namespace {

// Keeps the badge narrow: 99 shows as "99", 100 as "99+".
std::string countBadge(std::size_t n) {
  return n > 99 ? "99+" : std::to_string(n);
}

// Reads the stored flag at the moment of the press and not the status that was drawn, so a stale
// render cannot make the press set the value it already has.
void toggleForcedOffline() {
  storage::setForcedOffline(!storage::isForcedOffline());
}

Node offlineSwitch(const SyncStatus& s, std::string label) {
  // The icon follows real reachability while aria-checked follows the person's choice. With no
  // signal and the mode off, the cloud is crossed out but the switch reads as unchecked.
  const bool live = s.online && !s.forcedOffline;
  return button(cls("btn btn-ghost btn-sm row gap-xs"), role("switch"),
                attr("aria-checked", s.forcedOffline ? "true" : "false"), ariaLabel("Offline mode"),
                testId("offline-toggle"),
                iconNode(live ? "cloud-outline" : "cloud-offline-outline", "icon-sm"),
                span(std::move(label)),
                when(s.forcedOffline && s.pending > 0,
                     span(cls("badge"), testId("offline-badge"), countBadge(s.pending))),
                onClick(toggleForcedOffline));
}

ui::Task<void> exportRejected() {
  std::string csv = exportRejectedChangesCsv();
  co_await ui::App::current().effects().saveFile("rejected-changes.csv", "text/csv",
                                                 std::move(csv));
}

ui::Task<void> dismissRejected() {
  ui::ConfirmOptions options("Dismiss rejected changes?",
                             "Export them first if you still need them. They cannot be sent "
                             "again from this device.",
                             "Dismiss", "Cancel", true);
  if (!co_await ui::App::current().dialogs().confirm(std::move(options))) co_return;
  // The list is read after the person has answered, so changes rejected while the dialog was open
  // are included.
  std::vector<std::string> ids;
  for (const auto& c : rejectedChanges())
    ids.push_back(c.entry.id);
  dismissRejectedChanges(ids);
}

// Counts the queue's entries for "orders" and gives the earliest enqueue time through oldestMs,
// which is 0 when there are none. Zero also stands for "not set yet" inside the loop. The queue's
// order is not relied on: times 500, 300, 400 give 300.
std::size_t queuedSales(std::int64_t& oldestMs) {
  std::size_t count = 0;
  oldestMs = 0;
  for (const auto& e : outbox().entries()) {
    if (e.table != "orders") continue;
    ++count;
    if (oldestMs == 0 || e.enqueuedAt < oldestMs) oldestMs = e.enqueuedAt;
  }
  return count;
}

} // namespace

Node OfflineToggle() {
  const SyncStatus& s = useSyncStatus();
  std::string label = s.forcedOffline ? "Offline" : s.online ? "Online" : "No signal";
  return offlineSwitch(s, std::move(label));
}

// The queued count appears only in forced offline mode; without a signal the text is the same
// whatever is pending.
std::string offlineModeSubtitle(const SyncStatus& s) {
  if (s.forcedOffline) {
    if (s.pending > 0)
      return fmt::format("{} change{} queued to sync", s.pending, s.pending == 1 ? "" : "s");
    return "Selling from local cache";
  }
  return s.online ? "Auto - live when online" : "No signal - using cache";
}

Node OfflineModeSwitch() {
  const SyncStatus& s = useSyncStatus();
  return div(cls("row between gap-md"),
             div(cls("column"), span(cls("semibold"), "Offline mode"),
                 span(cls("text-sm muted"), offlineModeSubtitle(s))),
             offlineSwitch(s, s.forcedOffline ? "On" : "Off"));
}

// The order of the tests decides the label: forced offline, then work under way, then no
// connection, then "Synced". Queued changes while online count as syncing even if no run is
// active, so online with 3 pending gives "Syncing · 3". The bare "Syncing…" is left for a run with
// nothing queued.
std::string syncPillLabel(const SyncStatus& s) {
  if (s.forcedOffline)
    return s.pending > 0 ? fmt::format("Offline mode · {} queued", s.pending) : "Offline mode";
  if (s.online && (s.syncing || s.pending > 0))
    return s.pending > 0 ? fmt::format("Syncing · {}", s.pending) : "Syncing…";
  if (!s.online) return s.pending > 0 ? fmt::format("Offline · {} queued", s.pending) : "Offline";
  return "Synced";
}

// Makes the same tests in the same order as syncPillLabel. Change the two together, or the dot and
// the words will disagree.
std::string syncPillColor(const SyncStatus& s) {
  if (s.forcedOffline) return "var(--primary)";
  if (s.online && (s.syncing || s.pending > 0)) return "#f59e0b";
  if (!s.online) return "#ef4444";
  return "#22c55e";
}

Node SyncStatusPill() {
  const SyncStatus& s = useSyncStatus();
  Node pill =
      button(cls("pill row gap-xs"), testId("sync-status"), ariaLabel("Sync now"),
             span(attr("aria-hidden", "true"),
                  style("display:inline-block;width:8px;height:8px;border-radius:50%;background:" +
                        syncPillColor(s))),
             span(syncPillLabel(s)), onClick([] { syncEngine().spawn(refreshNow()); }));
  if (s.rejected == 0) return pill;
  return div(cls("row gap-sm"), std::move(pill), RejectedChangesNotice());
}

Node RejectedChangesNotice() {
  const SyncStatus& s = useSyncStatus();
  // The check is needed here as well as in the pill, since a screen may place the notice on its
  // own.
  if (s.rejected == 0) return nothing();
  return div(cls("row gap-xs"), role("alert"), testId("rejected-changes"),
             span(cls("text-error text-sm"), rejectedChangesText(s.rejected)),
             button(cls("btn btn-ghost btn-sm"), "Export",
                    onClick([] { ui::App::current().spawn(exportRejected()); })),
             button(cls("btn btn-ghost btn-sm"), "Dismiss",
                    onClick([] { ui::App::current().spawn(dismissRejected()); })));
}

// Rounds to whole minutes first and then rounds those to hours, with halves going up. 3,570,000 ms
// is 59.5 minutes, which becomes 60 and so reads "1h ago", never "60m ago". A negative age, as
// after the clock was set back, gives "just now".
std::string offlineAgeText(std::int64_t ageMs) {
  const auto minutes =
      static_cast<std::int64_t>(std::llround(static_cast<double>(ageMs) / 60000.0));
  if (minutes <= 0) return "just now";
  if (minutes < 60) return fmt::format("{}m ago", minutes);
  return fmt::format("{}h ago", std::llround(static_cast<double>(minutes) / 60.0));
}

Node OfflineSalesBanner() {
  const SyncStatus& s = useSyncStatus();
  std::int64_t oldest = 0;
  const std::size_t sales = queuedSales(oldest);
  // Must come before the age is worked out: with no sales `oldest` is 0, and the age would be the
  // whole clock value.
  if (sales == 0) return nothing();
  std::string title = sales == 1 ? std::string("1 sale recorded offline")
                                 : fmt::format("{} sales recorded offline", sales);
  std::string detail = "Oldest " + offlineAgeText(wallNowMs() - oldest) +
                       " · syncs automatically, KRA receipts follow";
  return div(cls("card card-flat row between gap-md pad-md"), role("status"),
             testId("offline-sales-banner"),
             div(cls("column"), span(cls("semibold"), std::move(title)),
                 span(cls("text-sm muted"), std::move(detail))),
             when(s.syncing,
                  span(cls("row gap-xs text-sm"), span(cls("spinner spinner-sm")), "Syncing…")));
}

// Picks the reason a list is empty, from the most specific down: a search without matches, a
// device that has never pulled, then plainly no results.
Node SyncEmpty(const SyncEmptyOptions& options) {
  const SyncStatus& s = useSyncStatus();
  auto box = [](auto... children) {
    return div(cls("column center gap-md pad-xl muted"), testId("sync-empty"), children...);
  };
  auto noResults = [&] {
    return box(
        p(options.noResultsText.empty() ? std::string("No results") : options.noResultsText));
  };
  // A search gets the no-results text even before the first pull, so the loading and retry
  // messages appear only for an unfiltered list.
  if (!options.query.empty()) return noResults();
  // Until a pull has completed, an empty list says nothing about the store's contents, so the text
  // explains why the data is absent.
  if (!s.lastPulledAt) {
    if (s.forcedOffline)
      return box(p("This device hasn't synced yet and you're in offline mode. Switch online to "
                   "load your store."));
    if (s.syncing) return box(span(cls("spinner")), p("Syncing your store…"));
    return box(p("Couldn't load your store. Check your connection and retry."),
               button(cls("btn btn-primary"), "Retry",
                      onClick([] { syncEngine().spawn(syncEngine().retry()); })));
  }
  return noResults();
}

} // namespace vx::sync
