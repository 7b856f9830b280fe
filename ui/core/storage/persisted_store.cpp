/*
 * Maps each kind of persisted key to the storage that holds it, exchanging JSON with the caller
 * whatever the stored form. Reads and writes must choose the same route for a kind, or a value
 * would not be found again.
 */
#include "ui/core/storage/persisted_store.h"

#include "ui/core/storage/local_storage.h"
#include "ui/core/storage/sync_storage.h"

namespace vx::storage {

nlohmann::json readPersisted(Database& db, const PersistedKey& key) {
  switch (key.kind()) {
  case PersistedKey::Kind::Sync:
    return SyncStorage(db).get(key.key());
  case PersistedKey::Kind::PlainText: {
    auto text = LocalStorage(db).getItem(key.key());
    return text ? nlohmann::json(*text) : nlohmann::json();
  }
  case PersistedKey::Kind::PlainJson: {
    auto text = LocalStorage(db).getItem(key.key());
    if (!text) return nullptr;
    // With exceptions turned off, bad text gives a discarded value, which is logged and read as
    // null.
    auto value = nlohmann::json::parse(*text, nullptr, false);
    if (value.is_discarded()) {
      db.logFailureOnce("read " + key.key(), "the stored text is not JSON");
      return nullptr;
    }
    return value;
  }
  }
  return nullptr;
}

void writePersisted(Database& db, const PersistedKey& key, const nlohmann::json& value) {
  switch (key.kind()) {
  case PersistedKey::Kind::Sync:
    SyncStorage(db).set(key.key(), value);
    return;
  case PersistedKey::Kind::PlainText:
    // A string is stored bare, as mpesa without quotes; a value of another type is stored as text
    // and reads back as a string.
    LocalStorage(db).setItem(key.key(),
                             value.is_string() ? value.get<std::string>() : toStoredText(value));
    return;
  case PersistedKey::Kind::PlainJson:
    LocalStorage(db).setItem(key.key(), toStoredText(value));
    return;
  }
}

std::optional<nlohmann::json> mergeOverDefaults(const nlohmann::json& defaults,
                                                const nlohmann::json& stored) {
  if (!stored.is_object()) return std::nullopt;
  nlohmann::json merged = defaults.is_object() ? defaults : nlohmann::json::object();
  // Only top-level fields merge. With the default {"a":{"x":1,"y":2}}, a stored {"a":{"x":5}}
  // replaces all of `a`, and `y` is gone.
  for (const auto& [field, value] : stored.items())
    merged[field] = value;
  return merged;
}

} // namespace vx::storage
