#pragma once

#include "ui/core/api/api_response.h"
#include "ui/runtime/task.h"

#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace vx::api {

// What productAPI::create, update and delete_ hand to the synced products table after the
// backend accepted the write and before they resolve, so lists update without waiting for the
// next pull. The sync engine subscribes with setOnProductWrite; an exception it throws makes
// the product operation resolve with an Error of its text (although the backend has saved the
// change).
struct ProductWrite {
  ProductWrite() {}
  std::string kind;                     // "create", "update" or "delete"
  std::optional<std::string> productId; // update and delete
  nlohmann::json response;              // the answer's parsed body
  nlohmann::json fields;                // update: the fields sent; null otherwise
  // True while the session that sent the request is still the current one: same token, and
  // the cache generation (ApiConfig::getCacheGeneration) unchanged.
  std::function<bool()> isSameSession;
  // Reads the product back (GET "/products/{id}"), for answers that were not a product.
  std::function<ui::Task<Response>(const std::string& productId)> readBack;
};

using ProductWriteHandler = std::function<void(const ProductWrite&)>;

} // namespace vx::api
