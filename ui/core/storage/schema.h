#pragma once

namespace vx::storage {

class Database;

// The current layout of the profile database (PRAGMA user_version).
inline constexpr int kSchemaVersion = 1;

// Brings the database up to kSchemaVersion, one step per version, in one transaction. A database
// written by a newer build is left as it is.
void migrate(Database& db);

} // namespace vx::storage
