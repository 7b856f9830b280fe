#pragma once

#include "ui/core/storage/sync_storage.h"
#include "ui/core/sync/queue_entry.h"
#include "ui/runtime/signal.h"

#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace vx::sync {

// A queued change the backend refused ("rejected"). It has left the queue, but it is never thrown
// away: a cash sale that was taken stays on record with the backend's reason until the merchant
// has dealt with it. Kept in the sync namespace under "rejected_changes" (it survives sign-out),
// each tagged with the account it was made under; only the signed-in account's are shown.
struct RejectedChange {
  RejectedChange() {}
  QueueEntry entry;
  std::string reason;
  std::string rejectedAt; // ISO 8601

  bool operator==(const RejectedChange&) const = default;
  nlohmann::json toJson() const;
  static std::optional<RejectedChange> fromJson(const nlohmann::json& value);
};

class RejectedChanges {
public:
  static constexpr std::string_view kKey = "rejected_changes";

  RejectedChanges(); // the running interface's storage
  explicit RejectedChanges(storage::SyncStorage& storage) : storage_(&storage) {}
  RejectedChanges(const RejectedChanges&) = delete;
  RejectedChanges& operator=(const RejectedChanges&) = delete;

  // Adds (or, for a mutation id already there, refreshes) the entries, stored before it returns.
  // False when the list could not be stored: the caller then keeps the entries queued.
  bool add(std::span<const RejectedChange> changes);
  // Those of `account` (all when empty), oldest first.
  std::vector<RejectedChange> list(const std::string& account);
  std::size_t count(const std::string& account);
  // The merchant has dealt with these.
  bool dismiss(std::span<const std::string> mutationIds);
  ui::Subscription subscribe(std::function<void()> listener);

private:
  void load();
  bool store(const std::vector<RejectedChange>& all);
  void notify();

  storage::SyncStorage* storage_;
  bool loaded_ = false;
  std::vector<RejectedChange> all_;
  ui::Signal<> changed_;
};

RejectedChanges& rejectedChangesStore();

// The signed-in account's rejected changes (through the engine's account), oldest first.
std::vector<RejectedChange> rejectedChanges();
bool dismissRejectedChanges(std::span<const std::string> mutationIds);
// "1 change was rejected by the server", "3 changes were rejected by the server".
std::string rejectedChangesText(std::size_t count);

// Exports for the merchant (a spreadsheet, or a file for support). CSV columns: rejected_at,
// table, op, record_id, mutation_id, order_number, total, reason, row (the row as JSON). Text
// cells that a spreadsheet would read as a formula are prefixed with "'".
std::string exportRejectedChangesCsv(std::span<const RejectedChange> changes);
std::string exportRejectedChangesJson(std::span<const RejectedChange> changes);
std::string exportRejectedChangesCsv();
std::string exportRejectedChangesJson();

} // namespace vx::sync
