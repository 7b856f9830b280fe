#pragma once

#include "ui/core/sync/sync_tables.h"
#include "ui/scanning/find_by_code.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vx::pos {

// The till's view of the synced `products` table, kept per table version: the sellable products
// sorted by title in the en-KE collation (the tiles' order, and the order codes are matched in),
// an index of their codes, and the tiles of the last search and collection.
//
// Rows that a new version shares with the last one (the table keeps unchanged rows) keep their
// sort key, search text and codes, so a pull that changes a few products re-sorts 50,000 cached
// keys instead of reading 50,000 records again.
class SellableCatalogue {
public:
  // Rebuilds when the table's snapshot is another one than the last.
  void update(const sync::SnapshotPtr& snapshot);

  const std::vector<sync::RowPtr>& products() const { return products_; }
  // Any product of the table by `_id`, sellable or not.
  sync::RowPtr byId(const std::string& id) const;
  std::uint64_t version() const { return snapshot_ ? snapshot_->version : 0; }

  // What findByCode gives over products() in their order, found through the code index: the one
  // product that can answer is looked up, then findByCode decides on it alone.
  std::optional<scanning::CodeMatch> find(std::string_view code) const;

  // Indexes into products() of the tiles to show: in the collection (when given) and matching
  // the search (title, SKU or barcode containing it, without regard to case).
  const std::vector<std::size_t>& filtered(const std::string& search,
                                           const std::optional<std::string>& collectionId);

private:
  struct Entry {
    sync::RowPtr row; // held, so the address that keys the entry stays this row's
    bool sellable = false;
    std::string sortKey;
    std::string searchText; // title, SKU and barcode in lower case, one per line
    std::string id;
    std::string barcode, sku;              // normalised
    std::vector<std::string> variantCodes; // of active variants, normalised
    std::uint64_t seen = 0;                // the last update that found the row
  };
  using Holders = std::vector<const Entry*>;
  using CodeIndex = std::unordered_map<std::string, Holders>;

  static Entry entryFor(const sync::RowPtr& row);
  static bool before(const Entry* a, const Entry* b);
  void index(const Entry& e);
  void unindex(const Entry& e);

  sync::SnapshotPtr snapshot_;
  std::uint64_t updates_ = 0;
  // Node-based: an entry never moves while it lives.
  std::unordered_map<const nlohmann::json*, Entry> entries_;
  std::vector<const Entry*> order_; // the sellable entries, sorted
  std::vector<sync::RowPtr> products_;
  // Who carries each code: the first of them in order answers it.
  CodeIndex variantCodes_, barcodes_, skus_;

  std::uint64_t filterVersion_ = static_cast<std::uint64_t>(-1);
  std::string filterSearch_;
  std::optional<std::string> filterCollection_;
  std::vector<std::size_t> filtered_;
};

// Whether a product belongs to a collection: its `collection_ids` hold the id (as text).
bool inCollection(const nlohmann::json& product, const std::string& collectionId);

} // namespace vx::pos
