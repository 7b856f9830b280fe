#pragma once

#include "ui/core/storage/keys.h"
#include "ui/core/storage/local_storage.h"
#include "ui/core/storage/sync_persistence.h"

#include <nlohmann/json.hpp>
#include <string_view>

namespace vx::storage {

// The sync namespace facade `storage`: JSON values under "vendrix.sync." + logical key (KEYS).
// Local storage completes at once, so the calls are plain synchronous calls on the interface
// thread (there is nothing to await). None of them fails:
//   get     the parsed value, or null when the key is absent, its text is not JSON, or it could
//           not be read;
//   set     stores the JSON text of the value; a failed write is dropped (false);
//   remove  deletes the key; a failed removal is dropped (false).
// Failures are logged once and never shown. "outbox" and "table.<name>" are served from their
// own tables (see SyncPersistence for the mapping).
class SyncStorage {
public:
  SyncStorage(); // the running interface's Database
  explicit SyncStorage(Database& db) : local_(db), tables_(db) {}

  nlohmann::json get(std::string_view key);
  bool set(std::string_view key, const nlohmann::json& value);
  bool remove(std::string_view key);

private:
  LocalStorage local_;
  SyncPersistence tables_;
};

// The running interface's `storage` facade.
SyncStorage& storage();

} // namespace vx::storage
