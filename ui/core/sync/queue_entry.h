#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace vx::sync {

// One queued change (an element of the outbox), stored as JSON with the fields below.
struct QueueEntry {
  QueueEntry() {}

  std::string id;                                // mutation id: the backend's idempotency key
  std::string table;                             // a synced table
  std::string op;                                // "upsert" or "delete"
  nlohmann::json row = nlohmann::json::object(); // for "delete": _id, deleted_at, updated_at
  std::string clientTime;                        // ISO 8601 time of queueing
  int tries = 0;                                 // failed push attempts so far
  std::int64_t enqueuedAt = 0;                   // time of queueing, wall-clock milliseconds
  std::optional<std::string> lastError;          // reason of the last failure
  // Handed to the backend at least once. Its mutation id may then be applied already (the
  // answer can be lost), so the entry is never rewritten: a later change of the record becomes
  // an entry of its own, or the backend would answer it as a duplicate and drop it.
  bool sent = false;
  // The account (seller) the change was made under; "" when it was made without a session. An
  // entry is only ever sent under its own account's token.
  std::string account;

  std::string rowId() const;
  bool operator==(const QueueEntry&) const = default;

  nlohmann::json toJson() const;
  // nullopt for a stored value that is not an entry (no text id, table or op).
  static std::optional<QueueEntry> fromJson(const nlohmann::json& value);
  // The mutation as the push sends it: id, table, op, row, client_time.
  nlohmann::json toMutation() const;
};

} // namespace vx::sync
