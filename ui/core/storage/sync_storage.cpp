/*
 * Serves get, set and remove from different stores, chosen by key. The outbox key and table keys
 * go to SyncPersistence; the rest is kept as JSON text in LocalStorage under the name made by
 * syncStoredKey. An empty queue or table reads as null, just like an absent value, so callers
 * cannot tell the two apart.
 */
#include "ui/core/storage/sync_storage.h"

#include "ui/runtime/context.h"

namespace vx::storage {
namespace {

// Call it only after isTableBacked has accepted the key: substr throws on a key shorter than the
// prefix. The result points into the caller's key and must not outlive it.
std::string_view tableName(std::string_view key) {
  return key.substr(kTableKeyPrefix.size());
}

} // namespace

SyncStorage::SyncStorage() : SyncStorage(ui::use<Database>()) {
}

SyncStorage& storage() {
  return ui::use<SyncStorage>();
}

nlohmann::json SyncStorage::get(std::string_view key) {
  if (key == KEYS.outbox) {
    auto entries = tables_.loadOutbox();
    if (entries.empty()) return nullptr;
    return nlohmann::json(std::move(entries));
  }
  if (isTableBacked(key)) {
    auto rows = tables_.loadTable(tableName(key));
    if (rows.empty()) return nullptr;
    nlohmann::json value = nlohmann::json::object();
    value["rows"] = std::move(rows);
    return value;
  }
  const auto stored = syncStoredKey(key);
  auto text = local_.getItem(stored);
  if (!text) return nullptr;
  // The false turns parse exceptions off, so broken text comes back as a discarded value. The log
  // line below names the key and leaves the text out.
  auto value = nlohmann::json::parse(*text, nullptr, false);
  if (value.is_discarded()) {
    local_.database().logFailureOnce("read " + stored, "the stored text is not JSON");
    return nullptr;
  }
  return value;
}

bool SyncStorage::set(std::string_view key, const nlohmann::json& value) {
  if (key == KEYS.outbox) {
    if (!value.is_array()) {
      local_.database().logFailureOnce("write " + syncStoredKey(key), "not an array");
      return false;
    }
    std::vector<nlohmann::json> entries(value.begin(), value.end());
    return tables_.replaceOutbox(entries);
  }
  if (isTableBacked(key)) {
    // find is used on objects only; for other values end() stands for "no rows", so both cases are
    // refused by one test before the table is touched.
    auto rows = value.is_object() ? value.find("rows") : value.end();
    if (rows == value.end() || !rows->is_array()) {
      local_.database().logFailureOnce("write " + syncStoredKey(key), "not an object with rows");
      return false;
    }
    std::vector<nlohmann::json> list(rows->begin(), rows->end());
    return tables_.replaceTable(tableName(key), list).has_value();
  }
  return local_.setItem(syncStoredKey(key), toStoredText(value));
}

bool SyncStorage::remove(std::string_view key) {
  if (key == KEYS.outbox) return tables_.clearOutbox();
  if (isTableBacked(key)) return tables_.clearTable(tableName(key));
  return local_.removeItem(syncStoredKey(key));
}

} // namespace vx::storage
