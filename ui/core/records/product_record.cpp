/*
 * Decodes products with their variants and stock rows, and finds the picture to show for a
 * product. Product::decode walks the nested arrays and passes their objects to the two smaller
 * decoders. The image helpers serve both the full decode and productImageUrl(), so the two ways of
 * asking agree on the URL.
 */
#include "ui/core/records/product_record.h"

#include "ui/runtime/record_text.h"

namespace vx::records {

using nlohmann::json;

ProductVariant ProductVariant::decode(const json& record) {
  ProductVariant v;
  v.id = displayTextOf(record, "_id");
  v.name = displayTextOf(record, "name");
  v.sku = displayTextOf(record, "sku");
  v.barcode = displayTextOf(record, "barcode");
  if (const json& image = fieldOf(record, "image"); image.is_object())
    v.imageUrl = displayTextOf(image, "url");
  // Stays unset when the record holds no number, so a variant without its own price differs from
  // one priced at 0.
  v.price = numberOf(record, "price");
  v.stock = numberOf(record, "stock");
  // Missing means active; a variant has to be switched off explicitly.
  v.active = boolOf(record, "is_active", true);
  v.raw = record;
  return v;
}

StockRow StockRow::decode(const json& record) {
  StockRow s;
  s.locationId = textOf(record, "location_id");
  s.name = textOf(record, "name");
  // An absent count is 0; one that is there stays as sent, for the form to read.
  auto count = [&](const char* key) {
    // value() throws on anything but an object, hence the check first. The json(0) default makes
    // the result JSON too, so a typed "12" stays text and is not converted.
    return record.is_object() ? record.value(key, json(0)) : json(0);
  };
  s.unavailable = count("unavailable");
  s.committed = count("committed");
  s.available = count("available");
  s.raw = record;
  return s;
}

namespace {

std::string thumbnailUrlOf(const json& record) {
  const json& thumbnail = fieldOf(record, "thumbnail");
  return thumbnail.is_object() ? displayTextOf(thumbnail, "url") : std::string();
}

std::string firstImageUrlOf(const json& record) {
  const json& images = fieldOf(record, "images");
  // Calling front() on an empty array is undefined, so emptiness is ruled out first.
  if (!images.is_array() || images.empty()) return {};
  const json& first = images.front();
  // Both shapes are accepted: a plain URL string, or an object carrying it under url.
  return first.is_string() ? first.get<std::string>() : displayTextOf(first, "url");
}

} // namespace

std::string productImageUrl(const json& record) {
  std::string url = thumbnailUrlOf(record);
  // The images array is looked at only when the thumbnail gives no URL.
  return url.empty() ? firstImageUrlOf(record) : url;
}

Product Product::decode(const json& record) {
  Product p;
  p.id = displayTextOf(record, "_id");
  p.title = displayTextOf(record, "title");
  p.status = displayTextOf(record, "status");
  p.sku = displayTextOf(record, "sku");
  p.barcode = displayTextOf(record, "barcode");
  p.categoryId = textOf(record, "category_id");
  p.subCategoryId = textOf(record, "sub_category_id");
  p.brandName = textOf(record, "brand_name");
  p.productType = textOf(record, "product_type");
  p.createdAt = textOf(record, "created_at");
  p.updatedAt = textOf(record, "updated_at");
  p.thumbnailUrl = thumbnailUrlOf(record);
  p.firstImageUrl = firstImageUrlOf(record);
  p.price = numberOf(record, "price");
  p.stock = numberOf(record, "stock");
  if (const json& variants = fieldOf(record, "variants"); variants.is_array()) {
    // Elements that are not objects are skipped, so an index into variants need not match the
    // index in raw["variants"]. The stock rows below follow the same rule.
    for (const json& v : variants)
      if (v.is_object()) p.variants.push_back(ProductVariant::decode(v));
  }
  if (const json& rows = fieldOf(record, "inventory_locations"); rows.is_array()) {
    for (const json& row : rows)
      if (row.is_object()) p.stockRows.push_back(StockRow::decode(row));
  }
  p.raw = record;
  return p;
}

} // namespace vx::records
