/*
 * Converts a queue entry to and from its stored json, and to the smaller json sent as a mutation.
 * toJson and fromJson must agree on key names and types, or a field is lost on the next load.
 */
#include "ui/core/sync/queue_entry.h"

#include "ui/core/sync/sync_tables.h"

namespace vx::sync {

using nlohmann::json;

std::string QueueEntry::rowId() const {
  return textOf(row, "_id");
}

json QueueEntry::toJson() const {
  json j = json::object();
  j["id"] = id;
  j["table"] = table;
  j["op"] = op;
  j["row"] = row;
  j["client_time"] = clientTime;
  j["tries"] = tries;
  j["enqueued_at"] = enqueuedAt;
  // Written only when set; fromJson leaves the default for a missing key.
  if (lastError) j["last_error"] = *lastError;
  if (sent) j["sent"] = true;
  if (!account.empty()) j["account"] = account;
  return j;
}

std::optional<QueueEntry> QueueEntry::fromJson(const json& value) {
  if (!value.is_object()) return std::nullopt;
  QueueEntry e;
  e.id = textOf(value, "id");
  e.table = textOf(value, "table");
  e.op = textOf(value, "op");
  // Without an id, a table and a known operation an entry cannot be sent or settled, so it is
  // refused. The fields below are optional: one of the wrong type keeps its default.
  if (e.id.empty() || e.table.empty() || (e.op != "upsert" && e.op != "delete"))
    return std::nullopt;
  if (auto it = value.find("row"); it != value.end() && it->is_object()) e.row = *it;
  e.clientTime = textOf(value, "client_time");
  if (auto it = value.find("tries"); it != value.end() && it->is_number_integer())
    e.tries = it->get<int>();
  if (auto it = value.find("enqueued_at"); it != value.end() && it->is_number())
    e.enqueuedAt = it->get<std::int64_t>();
  if (auto it = value.find("last_error"); it != value.end() && it->is_string())
    e.lastError = it->get<std::string>();
  if (auto it = value.find("sent"); it != value.end() && it->is_boolean()) e.sent = it->get<bool>();
  e.account = textOf(value, "account");
  return e;
}

// Leaves out tries, error, sent flag, queue time and account, which are local bookkeeping. The id
// is the same on each attempt, which lets the backend recognise a repeat.
json QueueEntry::toMutation() const {
  json m = json::object();
  m["id"] = id;
  m["table"] = table;
  m["op"] = op;
  m["row"] = row;
  m["client_time"] = clientTime;
  return m;
}

} // namespace vx::sync
