#pragma once

#include "ui/runtime/task.h"

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace vx::pos {

// A collection as the tile filter shows it.
struct PosCollection {
  std::string _id;
  std::string title;

  bool operator==(const PosCollection&) const = default;
};

inline constexpr std::string_view kPosCollectionsKeyPrefix = "pos_collections.";

// The business's collections for the chips (`collectionAPI.list` with limit 100), stored under
// "pos_collections." and the seller id. Without a seller id it throws std::invalid_argument "POS
// collections require a business account"; when the request fails it logs a warning and answers
// the stored list (or none).
ui::Task<std::vector<PosCollection>> loadCollections(std::string sellerId);

// Records of `_id` and `title` (else `name`, else "Untitled") with a non-empty id, from a list or
// a record holding `collections` or `data`.
std::vector<PosCollection> collectionsFrom(const nlohmann::json& body);

} // namespace vx::pos
