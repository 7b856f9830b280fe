/*
 * Keeps a sorted, searchable, code-indexed view of the sellable products in step with table
 * snapshots. update makes an entry for each new row object, drops entries whose row is gone, and
 * repairs the order. order_ and the code indexes hold raw pointers into entries_, so an entry has
 * to leave them before they are read again after its erasure. products_ matches order_ position by
 * position, and filtered returns positions in both, which hold until the next update or another
 * filter.
 */
#include "ui/screens/pos/sellable_catalogue.h"

#include "ui/screens/pos/catalogue.h"

#include <algorithm>
#include <memory>
#include <span>
#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

namespace vx::pos {

using nlohmann::json;

namespace {

// Sort keys of the en-KE collation: compared as bytes, they order titles as a person expects
// ("apple" beside "Apple", "Éclair" among the E's).
class TitleKeys {
public:
  // ICU calls do nothing when handed a failed status, so it has to start as U_ZERO_ERROR. Without
  // a collator, keyOf falls back to lower-case titles.
  TitleKeys() {
    UErrorCode status = U_ZERO_ERROR;
    collator_.reset(icu::Collator::createInstance(icu::Locale("en", "KE"), status));
    if (U_FAILURE(status)) collator_.reset();
  }
  std::string keyOf(const std::string& title) {
    if (!collator_) return lowered(title);
    icu::UnicodeString text = icu::UnicodeString::fromUTF8(title);
    std::string key(64, '\0');
    // getSortKey returns the length it needs even when the buffer is too small. A key of 90 bytes
    // overflows the first 64, so the buffer grows to 90 and the key is written again.
    int32_t n = collator_->getSortKey(text, reinterpret_cast<uint8_t*>(key.data()),
                                      static_cast<int32_t>(key.size()));
    if (n > static_cast<int32_t>(key.size())) {
      key.resize(static_cast<std::size_t>(n));
      n = collator_->getSortKey(text, reinterpret_cast<uint8_t*>(key.data()), n);
    }
    key.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return key;
  }

private:
  std::unique_ptr<icu::Collator> collator_;
};

// A record's code the way findByCode reads it: text normalised, whole numbers written out.
using scanning::codeOf;

} // namespace

bool inCollection(const json& product, const std::string& collectionId) {
  auto it = product.find("collection_ids");
  if (it == product.end() || !it->is_array()) return false;
  for (const auto& id : *it) {
    // Ids that are not strings are compared by their JSON text, so the number 12 matches "12".
    // Strings skip dump because it would add quotes.
    if (id.is_string() ? id.get<std::string>() == collectionId : id.dump() == collectionId)
      return true;
  }
  return false;
}

SellableCatalogue::Entry SellableCatalogue::entryFor(const sync::RowPtr& row) {
  // One collator per thread, made on first use, since creating one for each row would be costly.
  static thread_local TitleKeys keys;
  Entry e;
  e.row = row;
  const json& p = *row;
  e.sellable = p.is_object() && sellable(p);
  // An unsellable row still gets an entry, so later updates recognise its address and do not
  // examine it again.
  if (!e.sellable) return e;
  const std::string title = displayTextOf(p, "title");
  e.sortKey = keys.keyOf(title);
  e.id = displayTextOf(p, "_id");
  e.searchText = lowered(title) + '\n' + lowered(displayTextOf(p, "sku")) + '\n' +
                 lowered(displayTextOf(p, "barcode"));
  e.barcode = codeOf(p, "barcode");
  e.sku = codeOf(p, "sku");
  if (auto variants = p.find("variants"); variants != p.end() && variants->is_array()) {
    for (const auto& v : *variants) {
      if (!v.is_object()) continue;
      auto active = v.find("is_active");
      // Only an explicit false drops a variant; a missing or non-boolean is_active counts as
      // active. A variant with barcode "333" and SKU "111" adds both codes to the same list.
      if (active != v.end() && active->is_boolean() && !active->get<bool>()) continue;
      for (const char* key : {"barcode", "sku"}) {
        std::string code = codeOf(v, key);
        if (!code.empty()) e.variantCodes.push_back(std::move(code));
      }
    }
  }
  return e;
}

bool SellableCatalogue::before(const Entry* a, const Entry* b) {
  if (a->sortKey != b->sortKey) return a->sortKey < b->sortKey;
  // The id settles equal titles, so the order does not depend on how entries arrived and a binary
  // search can land on one exact entry.
  return a->id < b->id;
}

void SellableCatalogue::index(const Entry& e) {
  for (const auto& code : e.variantCodes)
    variantCodes_[code].push_back(&e);
  if (!e.barcode.empty()) barcodes_[e.barcode].push_back(&e);
  if (!e.sku.empty()) skus_[e.sku].push_back(&e);
}

void SellableCatalogue::unindex(const Entry& e) {
  auto drop = [&](CodeIndex& index, const std::string& code) {
    auto it = index.find(code);
    if (it == index.end()) return;
    auto& holders = it->second;
    // Removes every copy of the pointer at once. If a product carries the same code twice, the
    // second drop finds nothing left of it and does no harm.
    holders.erase(std::remove(holders.begin(), holders.end(), &e), holders.end());
    if (holders.empty()) index.erase(it);
  };
  for (const auto& code : e.variantCodes)
    drop(variantCodes_, code);
  if (!e.barcode.empty()) drop(barcodes_, e.barcode);
  if (!e.sku.empty()) drop(skus_, e.sku);
}

void SellableCatalogue::update(const sync::SnapshotPtr& snapshot) {
  if (snapshot == snapshot_) return;
  snapshot_ = snapshot;
  const std::uint64_t pass = ++updates_;
  const bool hadOrder = !entries_.empty();
  std::vector<const Entry*> added;
  std::size_t visited = 0;
  // With a null snapshot visited stays 0, so all entries count as gone and the catalogue empties.
  if (snapshot) {
    entries_.reserve(snapshot->rows.size());
    // An entry holds its row, so no row of this snapshot can sit at the address of a row that
    // is gone but still has an entry: the address identifies the row.
    snapshot->rows.forEach([&](const std::string&, const sync::RowPtr& row) {
      if (!row) return;
      auto [it, isNew] = entries_.try_emplace(row.get());
      if (isNew) {
        it->second = entryFor(row);
        added.push_back(&it->second);
      }
      it->second.seen = pass;
      ++visited;
    });
  }
  std::vector<std::unordered_map<const json*, Entry>::iterator> gone;
  // After 3 of 50,000 rows were replaced, entries_ holds 50,003 and visited is 50,000, so the scan
  // runs; when nothing is gone the counts agree and it is skipped. Iterators are collected after
  // the insertions because a rehash would invalidate them.
  if (entries_.size() > visited) {
    for (auto it = entries_.begin(); it != entries_.end(); ++it)
      if (it->second.seen != pass) gone.push_back(it);
  }

  // A few changed rows move within the order; many are sorted afresh.
  const bool incremental = hadOrder && added.size() + gone.size() <= 256;
  // Removal comes before insertion: a changed product may keep its title and id, and the search
  // would then find two equal entries. It also reads e, so it must precede the erase. On the full
  // path order_ holds dangling pointers until it is cleared below, and nothing may read it in
  // between.
  for (auto it : gone) {
    const Entry& e = it->second;
    if (e.sellable) {
      unindex(e);
      if (incremental) {
        auto at = std::lower_bound(order_.begin(), order_.end(), &e, before);
        if (at != order_.end() && *at == &e) order_.erase(at);
      }
    }
    entries_.erase(it);
  }
  for (const Entry* e : added) {
    if (!e->sellable) continue;
    index(*e);
    if (incremental) order_.insert(std::upper_bound(order_.begin(), order_.end(), e, before), e);
  }
  if (!incremental) {
    order_.clear();
    order_.reserve(entries_.size());
    for (const auto& [ptr, e] : entries_)
      if (e.sellable) order_.push_back(&e);
    std::sort(order_.begin(), order_.end(), before);
  }
  products_.clear();
  products_.reserve(order_.size());
  for (const Entry* e : order_)
    products_.push_back(e->row);
  // The kept positions refer to the old order. Resetting the version drops them even if the new
  // snapshot carries the same version number.
  filterVersion_ = static_cast<std::uint64_t>(-1);
}

sync::RowPtr SellableCatalogue::byId(const std::string& id) const {
  return snapshot_ ? snapshot_->rows.find(id) : nullptr;
}

std::optional<scanning::CodeMatch> SellableCatalogue::find(std::string_view code) const {
  const std::string wanted = scanning::normalizeCode(code);
  if (wanted.empty()) return std::nullopt;
  // A variant's code anywhere beats any product's own; among products, the first in order.
  for (const CodeIndex* index : {&variantCodes_, &barcodes_, &skus_}) {
    auto it = index->find(wanted);
    if (it == index->end() || it->second.empty()) continue;
    // Holders are in order of arrival, so the first in title order is picked here. If "dup" is the
    // SKU of both Apple and banana, Apple answers.
    const Entry* first = *std::min_element(it->second.begin(), it->second.end(), before);
    return scanning::findByCode(std::span<const json>(first->row.get(), 1), code);
  }
  return std::nullopt;
}

const std::vector<std::size_t>&
SellableCatalogue::filtered(const std::string& search,
                            const std::optional<std::string>& collectionId) {
  std::string needle = lowered(trimmed(search));
  needle.erase(std::remove(needle.begin(), needle.end(), '\n'), needle.end());
  // Compared after trimming and lowering, so "APP" and "app " share one result. An empty needle
  // without a collection gives every position.
  if (filterVersion_ == version() && filterSearch_ == needle && filterCollection_ == collectionId)
    return filtered_;
  filterVersion_ = version();
  filterSearch_ = needle;
  filterCollection_ = collectionId;
  filtered_.clear();
  for (std::size_t i = 0; i < order_.size(); ++i) {
    if (collectionId && !inCollection(*products_[i], *collectionId)) continue;
    // The fields are joined by line breaks, which a needle never holds: a match lies within one.
    if (!needle.empty() && order_[i]->searchText.find(needle) == std::string::npos) continue;
    filtered_.push_back(i);
  }
  return filtered_;
}

} // namespace vx::pos
