/*
 * Fetches a seller's collections for the till and keeps the last good list in local storage. A
 * successful answer is parsed, stored and returned; after a failed request the stored list goes
 * through the same parser.
 */
#include "ui/screens/pos/pos_collections.h"

#include "ui/core/api/api_response.h"
#include "ui/core/api/catalogue_api.h"
#include "ui/core/storage/sync_storage.h"
#include "ui/runtime/log.h"
#include "ui/screens/pos/catalogue.h"

#include <stdexcept>

namespace vx::pos {

using nlohmann::json;

namespace {

json limitFilter() {
  return json{{"limit", 100}};
}

// Writes a bare array with the keys `collectionsFrom` reads, so a stored list can be read back.
// Change the two together.
json toJson(const std::vector<PosCollection>& list) {
  json out = json::array();
  for (const auto& c : list)
    out.push_back({{"_id", c._id}, {"title", c.title}});
  return out;
}

} // namespace

std::vector<PosCollection> collectionsFrom(const json& body) {
  json list = body.is_array() ? body : api::listFrom(body, "collections");
  std::vector<PosCollection> out;
  // Anything that holds no list gives an empty result, not an error.
  if (!list.is_array()) return out;
  for (const auto& c : list) {
    if (!c.is_object()) continue;
    PosCollection p;
    p._id = displayTextOf(c, "_id");
    if (p._id.empty()) continue;
    p.title = displayTextOf(c, "title");
    if (p.title.empty()) p.title = displayTextOf(c, "name");
    if (p.title.empty()) p.title = "Untitled";
    out.push_back(std::move(p));
  }
  return out;
}

ui::Task<std::vector<PosCollection>> loadCollections(std::string sellerId) {
  if (sellerId.empty()) throw std::invalid_argument("POS collections require a business account");
  const std::string key = std::string(kPosCollectionsKeyPrefix) + sellerId;
  json filter = limitFilter();
  api::Response r = co_await api::collectionAPI::list(filter);
  if (r) {
    std::vector<PosCollection> fresh = collectionsFrom(r->data);
    // An empty answer is stored too and replaces the older list.
    storage::storage().set(key, toJson(fresh));
    co_return fresh;
  }
  logWarn("[pos/collections] Could not refresh business collections");
  co_return collectionsFrom(storage::storage().get(key));
}

} // namespace vx::pos
