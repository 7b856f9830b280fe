#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace vx::sandbox {

class Core;

// The outcome of writing a record through the rules of its collection.
struct WriteResult {
  std::optional<nlohmann::json> record; // the stored record
  std::string error;                    // why the record was refused
  bool created = false;
};

// Writes `doc` (which must carry `_id`) to the collection: merges it over the stored record when
// `merge` is set, checks and completes it by the collection's rules (a product's stock from its
// variants, an order's number, ...), stores it, tells the streams, then applies what follows the
// write (an order's stock, voucher use and tax receipt once it is paid).
WriteResult writeRecord(Core& core, const std::string& collection, const std::string& sellerId,
                        nlohmann::json doc, bool merge);

} // namespace vx::sandbox
