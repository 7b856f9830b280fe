/*
 * Gives screens a table's rows sorted by time, sorting again only when the store's snapshot has
 * been replaced.
 */
#include "ui/core/sync/synced_table.h"

#include "ui/runtime/context.h"

#include <algorithm>
#include <map>

namespace vx::sync {

namespace {

// Keeps the sorted rows of each table for the version they were made from.
struct SortedRowsCache {
  bool loaded = false;
  struct Entry {
    SnapshotPtr snapshot;
    SortedRows rows;
  };
  std::map<std::string, Entry, std::less<>> byTable;
};

} // namespace

SortedRows useSyncedTable(std::string_view table) {
  auto& cache = ui::use<SortedRowsCache>();
  if (!cache.loaded) {
    // Set before loading, so a nested call during hydrateAll would not start the load again.
    cache.loaded = true;
    hydrateAll();
  }
  TableStore& store = getTableStore(table);
  SnapshotPtr snapshot = store.getSnapshot();
  auto it = cache.byTable.find(table);
  // Compares by identity; the entry holds its snapshot, so that address cannot be reused by a
  // newer one.
  if (it != cache.byTable.end() && it->second.snapshot == snapshot) return it->second.rows;

  auto rows = std::make_shared<std::vector<RowPtr>>();
  rows->reserve(snapshot->rows.size());
  snapshot->rows.forEach([&](const std::string&, const RowPtr& row) { rows->push_back(row); });
  std::vector<std::pair<std::string, RowPtr>> keyed;
  keyed.reserve(rows->size());
  // Reads each key once instead of at every comparison. The move leaves null pointers in `rows`,
  // which is why it is cleared before being refilled.
  for (auto& row : *rows)
    keyed.emplace_back(textOf(*row, "updated_at"), std::move(row));
  std::stable_sort(keyed.begin(), keyed.end(),
                   [](const auto& a, const auto& b) { return a.first > b.first; });
  rows->clear();
  for (auto& [key, row] : keyed)
    rows->push_back(std::move(row));
  SortedRows sorted = std::move(rows);
  cache.byTable[std::string(table)] = {snapshot, sorted};
  return sorted;
}

} // namespace vx::sync
