#pragma once

#include <string>
#include <string_view>

namespace vx::storage {

// Every key written through `storage` is stored as this prefix followed by the logical key.
inline constexpr std::string_view kSyncPrefix = "vendrix.sync.";

// The fixed logical keys of the sync namespace.
struct SyncKeys {
  std::string_view meta = "meta";                    // {"lastPulledAt": …}
  std::string_view outbox = "outbox";                // array of queue entries
  std::string_view forcedOffline = "forced_offline"; // boolean
  // {"rows": [...]}: the cached rows of one synced table.
  std::string table(std::string_view name) const { return "table." + std::string(name); }
};
inline constexpr SyncKeys KEYS{};

inline constexpr std::string_view kTableKeyPrefix = "table.";

// The two logical keys whose values live in tables of their own (row by row, entry by entry)
// rather than as one text: "outbox" and "table.<name>".
inline bool isTableBacked(std::string_view logicalKey) {
  return logicalKey == KEYS.outbox ||
         (logicalKey.size() > kTableKeyPrefix.size() && logicalKey.starts_with(kTableKeyPrefix));
}

inline std::string syncStoredKey(std::string_view logicalKey) {
  return std::string(kSyncPrefix) + std::string(logicalKey);
}

} // namespace vx::storage
