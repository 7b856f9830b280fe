#pragma once

#include "ui/core/storage/database.h"

#include <optional>
#include <string>
#include <string_view>

namespace vx::storage {

// Local storage: one text value per key, kept between runs. Plain keys ("pinned_tools",
// "pos_printer_config", …) are used as they are; the sync namespace's small values are stored
// here too, under "vendrix.sync." + key (see SyncStorage). Never fails: a read that cannot be
// done reads as absent, a write that cannot be done is dropped (the result says so), and the
// failure is logged once.
//
// "vendrix.sync.outbox" and "vendrix.sync.table.<name>" are not text values here: they live in
// tables of their own and are reached through SyncStorage or SyncPersistence only.
//
// The bearer token "auth_token" is written only by TokenVault.
class LocalStorage {
public:
  LocalStorage(); // the running interface's Database
  explicit LocalStorage(Database& db) : db_(&db) {}

  std::optional<std::string> getItem(std::string_view key);
  bool setItem(std::string_view key, std::string_view value);
  bool removeItem(std::string_view key);

  Database& database() { return *db_; }

private:
  Database* db_;
};

} // namespace vx::storage
