#pragma once

#include "sandbox/sqlite.h"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace vx::sandbox {

using nlohmann::json;

// The synced tables of the interface's offline engine, in its order.
const std::vector<std::string>& syncedTables();
bool isSyncedTable(const std::string& name);

// JSON documents by collection, owned by one seller. A deleted document stays as a tombstone so
// that a pull can tell devices about it. Every write takes the next change number (`seq`) and the
// server time of the change, which the pull's cursor and `since` read.
class Store {
public:
  explicit Store(Database& db);
  void migrate();

  std::optional<json> get(const std::string& collection, const std::string& sellerId,
                          const std::string& id);
  bool isTombstone(const std::string& collection, const std::string& sellerId,
                   const std::string& id);
  std::vector<json> list(const std::string& collection, const std::string& sellerId);
  void put(const std::string& collection, const std::string& sellerId, const json& doc,
           const std::string& changedAt);
  void tombstone(const std::string& collection, const std::string& sellerId, const std::string& id,
                 const std::string& deletedAt, const std::string& changedAt);

  struct Change {
    std::string collection;
    json row; // the document, or a deletion marker {_id, deleted_at, updated_at}
    std::int64_t seq;
  };
  // Synced-table changes filed after `since` (all when empty) with seq above `afterSeq`,
  // oldest first, at most `limit`.
  std::vector<Change> changes(const std::string& sellerId, const std::string& since,
                              std::int64_t afterSeq, int limit);

  // Push idempotency: the mutation ids already applied.
  bool mutationSeen(const std::string& sellerId, const std::string& mutationId);
  void recordMutation(const std::string& sellerId, const std::string& mutationId,
                      const std::string& table, const std::string& rowId, const std::string& status,
                      const std::string& at);

  // Orders waiting for their tax receipt, due at a time on the sandbox clock.
  void scheduleReceipt(const std::string& sellerId, const std::string& orderId, std::int64_t dueMs);
  struct DueReceipt {
    std::string sellerId, orderId;
  };
  std::vector<DueReceipt> takeDueReceipts(std::int64_t nowMs);

  std::optional<std::string> setting(const std::string& key);
  void setSetting(const std::string& key, const std::string& value);
  std::int64_t nextCounter(const std::string& name, std::int64_t first);
  bool hasAnySeller();

private:
  Database& db_;
};

} // namespace vx::sandbox
