#pragma once

// A product of the catalogue (the synced `products` table and the backend's product answers),
// decoded once. Text fields take numbers written out (a barcode sent as 5012345); number fields
// take only numbers (a price sent as "12" is not one). `raw` keeps the record for the fields
// nobody typed.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace vx::records {

struct ProductVariant {
  std::string id;       // _id
  std::string name;     // name
  std::string sku;      // sku
  std::string barcode;  // barcode
  std::string imageUrl; // image.url
  std::optional<double> price;
  std::optional<double> stock;
  bool active = true; // is_active is not false
  nlohmann::json raw;

  static ProductVariant decode(const nlohmann::json& record);
};

// Stock of the product at one business location (`inventory_locations`).
struct StockRow {
  std::string locationId; // location_id
  std::string name;
  nlohmann::json unavailable; // counts as sent: a number, or text a person typed
  nlohmann::json committed;
  nlohmann::json available;
  nlohmann::json raw;

  static StockRow decode(const nlohmann::json& record);
};

struct Product {
  std::string id; // _id
  std::string title;
  std::string status; // as sent; empty when absent
  std::string sku;
  std::string barcode;
  std::string categoryId;    // category_id
  std::string subCategoryId; // sub_category_id
  std::string brandName;     // brand_name
  std::string productType;   // product_type
  std::string createdAt;     // created_at
  std::string updatedAt;     // updated_at
  std::string thumbnailUrl;  // thumbnail.url
  std::string firstImageUrl; // the first of `images`: a URL, or an object's url
  std::optional<double> price;
  std::optional<double> stock;
  std::vector<ProductVariant> variants; // every variant object, active or not, in order
  std::vector<StockRow> stockRows;      // inventory_locations
  nlohmann::json raw;

  static Product decode(const nlohmann::json& record);

  // The thumbnail, else the first image; empty when there is neither.
  std::string imageUrl() const { return thumbnailUrl.empty() ? firstImageUrl : thumbnailUrl; }
};

// Product::decode(record).imageUrl() without decoding the rest (a grid asks it for every tile).
std::string productImageUrl(const nlohmann::json& record);

} // namespace vx::records
