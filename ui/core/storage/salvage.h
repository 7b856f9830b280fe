#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace vx::storage {

// What could still be read from a profile database that SQLite refuses to open (truncated, its
// header overwritten, pages damaged). The SQLite here has neither the recovery extension nor the
// sqlite_dbpage table, so the file (and its -wal file, whose newest frames win) is read page by
// page with the b-tree format itself: every table or index page that still parses is searched
// for rows of this profile's own layout (see schema.cpp), recognised by their shape.
//
// Only tables whose rows are the person's own work or settings are taken: the outbox, the
// set-aside outbox and the key-value rows. Synced table rows are a cache of the backend and come
// back with the next full pull.
struct SalvagedProfile {
  struct OutboxRow {
    std::int64_t seq = 0; // its place in the queue
    std::string id;       // the mutation id, which keeps its replay exactly-once
    std::string json;
  };
  struct AsideRow {
    std::string account;
    std::string id;
    std::string json;
    std::int64_t setAsideAt = 0;
  };
  std::vector<OutboxRow> outbox;                              // in queue order, one per id
  std::vector<AsideRow> aside;                                // one per (account, id)
  std::vector<std::pair<std::string, std::string>> keyValues; // one per key
  // Queue rows that were found but whose content could not be read whole (a lost overflow page,
  // text that is not an entry). Rows on lost pages cannot be counted.
  std::size_t unreadableOutboxRows = 0;
  std::size_t pagesRead = 0;    // pages that parsed as b-tree pages
  std::size_t pagesSkipped = 0; // pages that did not
};

// Never throws for damaged content; a file that cannot be read at all gives an empty result.
SalvagedProfile salvageProfile(const std::filesystem::path& database,
                               const std::filesystem::path& wal);

} // namespace vx::storage
