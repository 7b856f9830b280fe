/*
 * Reads and writes text values in the local_kv table, preparing a statement for each call. Every
 * item method first turns away keys whose data lives in tables of its own, then runs its SQL and
 * converts a StorageError into an absent value or false.
 */
#include "ui/core/storage/local_storage.h"

#include "ui/core/storage/keys.h"
#include "ui/runtime/context.h"

namespace vx::storage {
namespace {

// "vendrix.sync.outbox" loses its prefix and matches as "outbox", while a plain "outbox" does not
// match and is an ordinary key.
bool isTableBackedStoredKey(std::string_view key) {
  return key.starts_with(kSyncPrefix) && isTableBacked(key.substr(kSyncPrefix.size()));
}

} // namespace

LocalStorage::LocalStorage() : db_(&ui::use<Database>()) {
}

std::optional<std::string> LocalStorage::getItem(std::string_view key) {
  if (isTableBackedStoredKey(key)) {
    db_->logFailureOnce("read " + std::string(key), "kept in its own table; use storage");
    return std::nullopt;
  }
  try {
    auto st = db_->prepare("SELECT value FROM local_kv WHERE key = ?1");
    st.bind(1, key);
    // No row is not a failure: control falls through to the final return and nothing is logged.
    if (st.step()) return st.text(0);
  } catch (const StorageError& e) {
    db_->logFailureOnce("read " + std::string(key), e.what());
  }
  return std::nullopt;
}

bool LocalStorage::setItem(std::string_view key, std::string_view value) {
  if (isTableBackedStoredKey(key)) {
    db_->logFailureOnce("write " + std::string(key), "kept in its own table; use storage");
    return false;
  }
  try {
    // Insert and replace are one statement, so no separate existence check is needed.
    auto st = db_->prepare("INSERT INTO local_kv (key, value) VALUES (?1, ?2) "
                           "ON CONFLICT (key) DO UPDATE SET value = excluded.value");
    st.bind(1, key).bind(2, value).run();
    return true;
  } catch (const StorageError& e) {
    db_->logFailureOnce("write " + std::string(key), e.what());
    return false;
  }
}

bool LocalStorage::removeItem(std::string_view key) {
  if (isTableBackedStoredKey(key)) {
    db_->logFailureOnce("remove " + std::string(key), "kept in its own table; use storage");
    return false;
  }
  try {
    // Deleting a key that is not there also succeeds and returns true.
    auto st = db_->prepare("DELETE FROM local_kv WHERE key = ?1");
    st.bind(1, key).run();
    return true;
  } catch (const StorageError& e) {
    db_->logFailureOnce("remove " + std::string(key), e.what());
    return false;
  }
}

} // namespace vx::storage
