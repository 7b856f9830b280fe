#pragma once

#include "ui/core/sync/sync_tables.h"

#include <memory>
#include <string_view>
#include <vector>

namespace vx::sync {

// Rows of a synced table sorted by `updated_at`, newest first (text comparison, missing as ""),
// made once per table version.
using SortedRows = std::shared_ptr<const std::vector<RowPtr>>;

// For screens. The first use in a run loads every table; after that the screen renders again on
// every change of the table (each change notifies the interface). Without a selector the rows come
// sorted newest first; with one, the selector gets the table's snapshot and its answer is returned.
SortedRows useSyncedTable(std::string_view table);

template <class Selector> auto useSyncedTable(std::string_view table, Selector&& selector) {
  (void)useSyncedTable(table); // loads the tables on first use
  return selector(*getTableStore(table).getSnapshot());
}

} // namespace vx::sync
