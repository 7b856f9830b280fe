#pragma once

#include "ui/screens/components/rich_text.h"
#include "ui/screens/products/category_tree.h"
#include "ui/screens/products/product_numbers.h"
#include "ui/screens/products/variant_options.h"

#include <array>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <utility>
#include <vector>

// The values of the product editor and the Add product screen, and the records they save.
namespace vx::products {

struct SalesChannel {
  const char* key;
  const char* label;
};
inline constexpr std::array<SalesChannel, 4> kSalesChannels = {
    {{"online_store", "Online Store"},
     {"pos", "Point of Sale"},
     {"vendrix_marketplace", "Vendrix Marketplace"},
     {"wholesale", "Wholesale"}}};
std::vector<std::string> allChannels();
// "Available on all channels", "Not available on any channel", "Available on 2 of 4 channels".
std::string channelsCaption(std::size_t chosen);

// One picture of the product: stored (uploaded) or picked on this device and not sent yet.
struct FormImage {
  std::string key;       // the stored address, or "local-<n>" for a picked file
  nlohmann::json stored; // the stored media record; null until uploaded
  std::string fileName, fileType, bytes;
  bool uploading = false;

  bool isStored() const { return !stored.is_null(); }
  // The stored record's `url`, else its `blob_url`.
  std::string url() const;
};
std::string imageUrlOf(const nlohmann::json& media);
inline constexpr std::size_t kMaxImages = 10;

// One location's stock. "On hand" is unavailable + committed + available.
struct LocationRow {
  std::string locationId, name;
  std::string unavailable = "0", committed = "0", available = "0";
  long long onHand() const;
  bool operator==(const LocationRow&) const = default;
};

struct ProductForm {
  std::string title;
  components::RichText description; // saved as description.toSave()
  std::string price, compareAt, costPrice;
  bool taxInclusive = false;
  std::string stock = "0";
  std::vector<LocationRow> locations;
  std::string sku, barcode, kraHsCode;
  bool allowBackorder = false;
  bool physical = true;
  std::string weight;
  WeightUnit weightUnit = WeightUnit::Grams;
  bool variantsOn = false;
  std::vector<ProductOption> options;
  std::vector<VariantRow> variants;
  std::string seoTitle, seoDescription;
  std::string status = "active"; // "active" or "draft"
  std::vector<std::string> channels = allChannels();
  std::string categoryId, vendor, productType;
  std::vector<std::string> collectionIds;
  std::string tags; // comma-separated, as typed
  std::vector<FormImage> images;
  nlohmann::json record = nlohmann::json::object(); // the loaded record
};

// The editor's values for a loaded record.
ProductForm formFromRecord(const nlohmann::json& record, std::mt19937& rng);
// Whether the search-engine section starts open (a meta title or description exists).
bool seoStartsOpen(const nlohmann::json& record);

// The dirty test: every value the person can change (images by their addresses in order).
bool sameValues(const ProductForm& a, const ProductForm& b);

// "a, b ,, c" -> {"a", "b", "c"}.
std::vector<std::string> tagsOf(const std::string& text);
// Variants: the sum of their stock; else location rows: the sum of `available`; else the stock.
long long savedStock(const ProductForm& form);
long long sumOfAvailable(const std::vector<LocationRow>& rows);

// The update of an existing product (its stored images only, in order).
nlohmann::json updatePayload(const ProductForm& form, const CategoryTree& tree);
// A field that was saved before and is now empty is sent cleared (null, or an empty list):
// leaving it out would keep the old value on the backend.
void addClearedFields(nlohmann::json& update, const nlohmann::json& before);
// The record of a new product.
nlohmann::json createPayload(const ProductForm& form, const CategoryTree& tree);

// What an update that could not reach the backend leaves. The offline queue carries only some
// product fields (sync::saveProductEditOffline); the rest of the edit stays in the form.
struct OfflineSplit {
  nlohmann::json queued = nlohmann::json::object(); // carried fields that changed
  std::vector<std::string> notSaved;                // what could not be queued, as a person says it
};
OfflineSplit splitForOffline(const nlohmann::json& update, const nlohmann::json& before,
                             const ProductForm& form, const ProductForm& snapshot);
// The snapshot after the queued fields were saved offline: those values taken from the form.
ProductForm withQueuedFields(ProductForm snapshot, const ProductForm& form,
                             const nlohmann::json& queued);

} // namespace vx::products
