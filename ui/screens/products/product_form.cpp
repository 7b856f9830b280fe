/*
 * Converts products between the backend's JSON record and the text-based form, and works out what
 * an edit changed. formFromRecord() fills a form and keeps the whole record inside it, so that
 * payloads can pass on values the form has no field for. The update and create payloads share one
 * base in which blank optional fields are left out. Comparing the payloads of the edited and the
 * saved form then shows which fields were cleared, and splitForOffline() uses the same pair to
 * separate what can be queued from what has to wait.
 */
#include "ui/screens/products/product_form.h"

#include "ui/core/records/product_record.h"
#include "ui/screens/products/product_text.h"

#include <algorithm>
#include <set>

namespace vx::products {

using nlohmann::json;

namespace {

// A text field, or an id the backend wrote as {"$oid": "..."}.
std::string textOrOid(const json& record, const char* key) {
  auto it = record.find(key);
  if (it == record.end()) return "";
  if (it->is_string()) return it->get<std::string>();
  if (it->is_object() && it->contains("$oid") && (*it)["$oid"].is_string())
    return (*it)["$oid"].get<std::string>();
  return "";
}

// A value of another type, such as null or the text "true", counts as missing and gives the
// fallback.
bool flag(const json& record, const char* key, bool fallback) {
  auto it = record.find(key);
  return it != record.end() && it->is_boolean() ? it->get<bool>() : fallback;
}

// The form holds counts as text. A number loses its fraction, so 12.7 becomes "12", and a value
// that is neither number nor text becomes "0".
std::string countText(const json& v) {
  if (v.is_number()) return std::to_string(static_cast<long long>(v.get<double>()));
  if (v.is_string()) return std::to_string(readCount(v.get<std::string>()));
  return "0";
}

// Builds one variant for the payload. Variants have no unit of their own, so their weights are
// converted with the unit chosen for the product.
json variantRecord(const VariantRow& row, double productPrice, WeightUnit unit) {
  json options = json::object();
  for (const auto& [name, value] : row.options)
    options[name] = value;
  double price = readAmount(row.price);
  json v = json::object();
  // A variant the backend knows keeps its id: purchase orders and transfers name it.
  if (isBackendVariantId(row.key)) v["_id"] = row.key;
  v["name"] = row.name;
  v["options"] = options;
  // A price of 0 means the row has none of its own: with the product at 185, an empty price is
  // saved as 185, while "200" stays 200.
  v["price"] = price == 0 ? productPrice : price;
  v["compare_at"] = readAmount(row.compareAt);
  v["sku"] = trimmed(row.sku);
  v["barcode"] = trimmed(row.barcode);
  v["stock"] = readCount(row.stock);
  v["weight"] = row.weight.empty() ? 0.0 : gramsFrom(readAmount(row.weight), unit);
  v["is_active"] = true;
  if (!row.image.is_null()) v["image"] = row.image;
  return v;
}

// What the update and the create have in common.
json commonFields(const ProductForm& f) {
  // Blank optional fields are left out instead of being sent empty. The update relies on this,
  // because addClearedFields() recognises a cleared field by its missing key.
  json p = json::object();
  p["title"] = trimmed(f.title);
  p["description"] = trimmed(f.description.toSave());
  double price = readAmount(f.price);
  p["price"] = price;
  // The 0 is a placeholder: when there are variants, the sum of their stock replaces it further
  // down.
  p["stock"] = f.variants.empty() ? savedStock(f) : 0;
  p["allow_backorder"] = f.allowBackorder;
  p["tax_inclusive"] = f.taxInclusive;
  p["currency"] = "KES";
  p["status"] = f.status == "active" ? "active" : "draft";
  if (!trimmed(f.compareAt).empty()) p["compare_at"] = readAmount(f.compareAt);
  if (!trimmed(f.costPrice).empty()) p["cost_price"] = readAmount(f.costPrice);
  // With variants the codes belong to the rows, so the product's own are not sent.
  if (f.variants.empty()) {
    if (!trimmed(f.sku).empty()) p["sku"] = trimmed(f.sku);
    if (!trimmed(f.barcode).empty()) p["barcode"] = trimmed(f.barcode);
  }
  if (f.physical && !trimmed(f.weight).empty())
    p["weight"] = gramsFrom(readAmount(f.weight), f.weightUnit);
  if (!trimmed(f.vendor).empty()) p["brand_name"] = trimmed(f.vendor);
  if (!trimmed(f.productType).empty()) p["product_type"] = trimmed(f.productType);
  if (!trimmed(f.tags).empty()) p["tags"] = tagsOf(f.tags);
  // One filled field is enough to send both, so emptying just the description stores it as empty
  // text instead of leaving it out.
  if (!trimmed(f.seoTitle).empty() || !trimmed(f.seoDescription).empty())
    p["seo"] = {{"meta_title", trimmed(f.seoTitle)},
                {"meta_description", trimmed(f.seoDescription)}};
  if (!f.variants.empty()) {
    json variants = json::array();
    // Summed in the same pass that builds the rows, so the product's stock matches the variants
    // sent with it.
    long long stock = 0;
    for (const auto& row : f.variants) {
      variants.push_back(variantRecord(row, price, f.weightUnit));
      stock += readCount(row.stock);
    }
    p["variants"] = std::move(variants);
    p["stock"] = stock;
  }
  json images = json::array();
  for (const auto& image : f.images) {
    // A picture that has not been uploaded has no stored record to send, so it is skipped here and
    // stays in the form.
    if (image.isStored()) images.push_back(image.stored);
  }
  if (!images.empty()) {
    // Copied before the array is moved away in the next statement; the other order would read from
    // an emptied array.
    p["thumbnail"] = images[0];
    p["images"] = std::move(images);
  }
  return p;
}

// Walks the known channels instead of the chosen ones. That drops unknown keys and duplicates, and
// it gives the same choice the same order, so comparing two forms does not report a difference
// that is none.
std::vector<std::string> inChannelOrder(const std::vector<std::string>& chosen) {
  std::vector<std::string> out;
  for (const auto& c : kSalesChannels) {
    if (std::find(chosen.begin(), chosen.end(), c.key) != chosen.end()) out.push_back(c.key);
  }
  return out;
}

// Pictures are compared by key and position, so a reorder counts as a change.
std::vector<std::string> imageKeys(const ProductForm& f) {
  std::vector<std::string> keys;
  for (const auto& i : f.images)
    keys.push_back(i.key);
  return keys;
}

} // namespace

std::vector<std::string> allChannels() {
  std::vector<std::string> out;
  for (const auto& c : kSalesChannels)
    out.push_back(c.key);
  return out;
}

std::string channelsCaption(std::size_t chosen) {
  if (chosen >= kSalesChannels.size()) return "Available on all channels";
  if (chosen == 0) return "Not available on any channel";
  return "Available on " + std::to_string(chosen) + " of " + std::to_string(kSalesChannels.size()) +
         " channels";
}

// Accepts a plain text URL or a media object, where url is preferred over blob_url. Other values
// give an empty string, which formFromRecord() takes as no picture.
std::string imageUrlOf(const json& media) {
  if (!media.is_object()) return media.is_string() ? media.get<std::string>() : "";
  std::string url = textOrOid(media, "url");
  return url.empty() ? textOrOid(media, "blob_url") : url;
}

std::string FormImage::url() const {
  return imageUrlOf(stored);
}

// For a row with 0 unavailable, 2 committed and 4 available this is 6. Text is read again on each
// call, so the total follows the typing.
long long LocationRow::onHand() const {
  return readCount(unavailable) + readCount(committed) + readCount(available);
}

// Decodes field by field and tolerates missing or oddly typed values, so an incomplete record
// still opens. Numbers become text here, because the form keeps what the person types.
ProductForm formFromRecord(const json& record, std::mt19937& rng) {
  ProductForm f;
  // Something other than an object is replaced by an empty one, so the lookups below simply find
  // nothing.
  f.record = record.is_object() ? record : json::object();
  const json& r = f.record;
  const records::Product product = records::Product::decode(r);
  f.title = product.title;
  f.description = components::RichText::fromRecord(textOrOid(r, "description"));
  f.price = amountText(r.value("price", json()));
  f.compareAt = amountText(r.value("compare_at", json()));
  f.costPrice = amountText(r.value("cost_price", json()));
  f.taxInclusive = flag(r, "tax_inclusive", false);
  f.stock = countText(r.value("stock", json()));
  for (const records::StockRow& row : product.stockRows) {
    LocationRow l;
    l.locationId = row.locationId;
    l.name = row.name;
    l.unavailable = countText(row.unavailable);
    l.committed = countText(row.committed);
    l.available = countText(row.available);
    f.locations.push_back(std::move(l));
  }
  f.sku = product.sku;
  f.barcode = product.barcode;
  f.kraHsCode = textOrOid(r, "kra_hs_code");
  f.allowBackorder = flag(r, "allow_backorder", false);
  // A record without this field is taken as physical, which keeps its weight in the payload.
  f.physical = flag(r, "is_physical_product", true);
  f.weight = amountText(r.value("weight", json()));
  // Payloads convert weights to grams before sending, so a stored weight is shown in that unit
  // whichever one it was typed in.
  f.weightUnit = WeightUnit::Grams;
  // An empty list counts as no variants, which leaves the switch off and the product's own stock
  // and codes in use.
  if (auto variants = r.find("variants");
      variants != r.end() && variants->is_array() && !variants->empty()) {
    f.options = optionsFromVariants(*variants);
    f.variants = rowsFromVariants(*variants, rng);
    f.variantsOn = true;
  }
  if (auto seo = r.find("seo"); seo != r.end() && seo->is_object()) {
    f.seoTitle = textOrOid(*seo, "meta_title");
    f.seoDescription = textOrOid(*seo, "meta_description");
  }
  f.status = product.status == "active" ? "active" : "draft";
  if (auto channels = r.find("sales_channels"); channels != r.end() && channels->is_array()) {
    std::vector<std::string> chosen;
    for (const auto& c : *channels) {
      if (c.is_string()) chosen.push_back(c.get<std::string>());
    }
    f.channels = inChannelOrder(chosen);
  }
  // The deeper level is preferred, as it is the more exact choice; the top category is used when
  // there is no sub-category.
  f.categoryId = textOrOid(r, "sub_category_id");
  if (f.categoryId.empty()) f.categoryId = textOrOid(r, "category_id");
  f.vendor = product.brandName;
  f.productType = product.productType;
  if (auto ids = r.find("collection_ids"); ids != r.end() && ids->is_array()) {
    for (const auto& id : *ids) {
      if (id.is_string()) f.collectionIds.push_back(id.get<std::string>());
    }
  }
  if (auto tags = r.find("tags"); tags != r.end() && tags->is_array()) {
    for (const auto& t : *tags) {
      if (!t.is_string()) continue;
      // Joined with the separator tagsOf() splits at, so tags survive the trip through the text
      // field. A tag that itself contains a comma comes back as two.
      f.tags += (f.tags.empty() ? "" : ", ") + t.get<std::string>();
    }
  }
  if (auto images = r.find("images"); images != r.end() && images->is_array()) {
    for (const auto& media : *images) {
      std::string url = imageUrlOf(media);
      // Without a URL there is nothing to show and no key to compare, so such an entry is left out
      // of the form.
      if (url.empty()) continue;
      FormImage image;
      image.key = url;
      image.stored = media;
      f.images.push_back(std::move(image));
    }
  }
  return f;
}

// True when the record already has a title or description for search engines, so existing text is
// visible without opening the section.
bool seoStartsOpen(const json& record) {
  auto seo = record.find("seo");
  return seo != record.end() && seo->is_object() &&
         (!textOrOid(*seo, "meta_title").empty() || !textOrOid(*seo, "meta_description").empty());
}

// Compares the form as typed, so "199" and "199.00" count as different. The record is not
// compared, and a field added to ProductForm has to be added here too, or edits to it would not
// show as unsaved.
bool sameValues(const ProductForm& a, const ProductForm& b) {
  return a.title == b.title && a.description.markup == b.description.markup && a.price == b.price &&
         a.compareAt == b.compareAt && a.costPrice == b.costPrice &&
         a.taxInclusive == b.taxInclusive && a.stock == b.stock && a.locations == b.locations &&
         a.sku == b.sku && a.barcode == b.barcode && a.kraHsCode == b.kraHsCode &&
         a.allowBackorder == b.allowBackorder && a.physical == b.physical && a.weight == b.weight &&
         a.weightUnit == b.weightUnit && a.variantsOn == b.variantsOn && a.options == b.options &&
         a.variants == b.variants && a.seoTitle == b.seoTitle &&
         a.seoDescription == b.seoDescription && a.status == b.status && a.channels == b.channels &&
         a.categoryId == b.categoryId && a.vendor == b.vendor && a.productType == b.productType &&
         a.collectionIds == b.collectionIds && a.tags == b.tags && imageKeys(a) == imageKeys(b);
}

// Splits at commas and drops empty pieces: "tea, , sugar," gives "tea" and "sugar". The text after
// the last comma is handled before the loop returns, so a single tag without a comma works as
// well.
std::vector<std::string> tagsOf(const std::string& text) {
  std::vector<std::string> tags;
  std::size_t start = 0;
  for (;;) {
    std::size_t comma = text.find(',', start);
    std::string tag =
        trimmed(text.substr(start, comma == std::string::npos ? comma : comma - start));
    if (!tag.empty()) tags.push_back(std::move(tag));
    if (comma == std::string::npos) return tags;
    start = comma + 1;
  }
}

long long sumOfAvailable(const std::vector<LocationRow>& rows) {
  long long sum = 0;
  for (const auto& row : rows)
    sum += readCount(row.available);
  return sum;
}

// Picks the most detailed source there is: variants first, then location rows, then the plain
// stock field. Rows with 3 and 4 available give 7, whatever the stock field says.
long long savedStock(const ProductForm& f) {
  if (!f.variants.empty()) {
    long long sum = 0;
    for (const auto& row : f.variants)
      sum += readCount(row.stock);
    return sum;
  }
  if (!f.locations.empty()) return sumOfAvailable(f.locations);
  return readCount(f.stock);
}

// Adds to the shared fields what an update needs. It is called for the edited form and for the
// snapshot alike, so the two results can be compared key by key.
json updatePayload(const ProductForm& f, const CategoryTree& tree) {
  json p = commonFields(f);
  const json& r = f.record;
  // The form has no field for the condition, so it is carried over from the loaded record, with
  // "new" when that has none.
  p["condition"] = textOrOid(r, "condition").empty() ? "new" : textOrOid(r, "condition");
  p["free_shipping"] = flag(r, "free_shipping", false);
  if (!f.locations.empty()) {
    json rows = json::array();
    for (const auto& l : f.locations)
      rows.push_back({{"location_id", l.locationId},
                      {"name", l.name},
                      {"available", readCount(l.available)},
                      {"committed", readCount(l.committed)},
                      {"unavailable", readCount(l.unavailable)}});
    p["inventory_locations"] = std::move(rows);
  }
  // Sent even when blank, so clearing it needs no help from addClearedFields().
  p["kra_hs_code"] = trimmed(f.kraHsCode);
  if (!f.categoryId.empty()) {
    auto [category, sub] = tree.editorIds(f.categoryId);
    p["category_id"] = category;
    p["sub_category_id"] = sub;
  }
  if (!f.collectionIds.empty()) p["collection_ids"] = f.collectionIds;
  p["sales_channels"] = inChannelOrder(f.channels);
  return p;
}

// Makes emptied fields explicit, as a missing key would not say that the old value should go. If
// before has cost_price 120 and update lacks it, update gets cost_price null. A field that was
// blank in both stays out.
void addClearedFields(json& update, const json& before) {
  if (!before.is_object()) return;
  auto cleared = [&](const char* key) { return before.contains(key) && !update.contains(key); };
  for (const char* key :
       {"compare_at", "cost_price", "weight", "brand_name", "product_type", "seo"}) {
    if (cleared(key)) update[key] = nullptr;
  }
  // Without variants the product's own codes are sent; with them they are not the product's.
  if (!update.contains("variants")) {
    for (const char* key : {"sku", "barcode"}) {
      if (cleared(key) && !before.contains("variants")) update[key] = "";
    }
  }
  // Lists are cleared with an empty array instead of null. Removing the last picture empties
  // images here and sets the thumbnail to null below.
  for (const char* key : {"tags", "collection_ids", "variants", "images"}) {
    if (cleared(key)) update[key] = json::array();
  }
  if (cleared("thumbnail")) update["thumbnail"] = nullptr;
  if (cleared("category_id")) {
    // The two ids describe one choice, so they are cleared together; otherwise the old
    // sub-category would be left without its parent.
    update["category_id"] = nullptr;
    update["sub_category_id"] = nullptr;
  }
}

// Differs from the update in leaving out a blank code and in its key for the channels. There is no
// earlier state, so nothing has to be marked as cleared.
json createPayload(const ProductForm& f, const CategoryTree& tree) {
  json p = commonFields(f);
  if (!trimmed(f.kraHsCode).empty()) p["kra_hs_code"] = trimmed(f.kraHsCode);
  if (!f.categoryId.empty()) {
    // The tree may give no ids for the category, and a top-level choice may have no second id; in
    // both cases the key is left out instead of being sent empty.
    if (auto ids = tree.createIds(f.categoryId)) {
      p["category_id"] = ids->first;
      if (ids->second) p["sub_category_id"] = *ids->second;
    }
  }
  p["is_physical_product"] = f.physical;
  p["publishing_channels"] = inChannelOrder(f.channels);
  return p;
}

namespace {

// The fields the offline queue carries (sync::saveProductEditOffline keeps these).
const std::set<std::string>& carriedFields() {
  static const std::set<std::string> fields = {
      "title", "description", "price", "compare_at", "cost_price", "tax_inclusive",   "kra_hs_code",
      "tags",  "condition",   "stock", "sku",        "barcode",    "allow_backorder", "status"};
  return fields;
}

} // namespace

// Goes through the payload to find what can be queued, then through the forms to name what cannot.
// With a new title, variant price and weight, the title is queued while "variants" and "weight"
// are reported.
OfflineSplit splitForOffline(const json& update, const json& before, const ProductForm& form,
                             const ProductForm& snapshot) {
  OfflineSplit split;
  const bool variantsChanged = form.variantsOn != snapshot.variantsOn ||
                               form.options != snapshot.options ||
                               form.variants != snapshot.variants;
  const bool locationsChanged = form.locations != snapshot.locations;
  for (const auto& [key, value] : update.items()) {
    if (!carriedFields().count(key)) continue;
    // Equal values are skipped, so the queue holds real changes only. A cleared field is null or
    // empty in update and differs from its old value, so clearing can be queued as well.
    auto was = before.find(key);
    if (was != before.end() && *was == value) continue;
    // The stock of variants or of location rows belongs with them: queued alone it would not
    // match what the backend holds for them.
    if (key == "stock" && (variantsChanged || locationsChanged)) continue;
    // A product's own codes are not sent while it has variants.
    if ((key == "sku" || key == "barcode") && update.contains("variants")) continue;
    split.queued[key] = value;
  }
  // The order of the calls below is the order in which the notice lists the changes.
  auto note = [&](bool changed, const char* what) {
    if (changed) split.notSaved.emplace_back(what);
  };
  std::vector<std::string> formImages, snapshotImages;
  for (const auto& i : form.images)
    formImages.push_back(i.key);
  for (const auto& i : snapshot.images)
    snapshotImages.push_back(i.key);
  note(variantsChanged, "variants");
  note(formImages != snapshotImages, "images");
  note(locationsChanged, "stock by location");
  note(form.categoryId != snapshot.categoryId, "category");
  note(form.collectionIds != snapshot.collectionIds, "collections");
  note(form.channels != snapshot.channels, "sales channels");
  note(form.seoTitle != snapshot.seoTitle || form.seoDescription != snapshot.seoDescription,
       "search engine listing");
  note(form.weight != snapshot.weight || form.weightUnit != snapshot.weightUnit ||
           form.physical != snapshot.physical,
       "weight");
  note(form.vendor != snapshot.vendor, "vendor");
  note(form.productType != snapshot.productType, "product type");
  return split;
}

// Takes the snapshot by value and returns it with the queued fields brought up to the form. A key
// added to carriedFields() that has a form field needs a line here too, or the edit would be
// queued and still show as unsaved.
ProductForm withQueuedFields(ProductForm s, const ProductForm& f, const json& queued) {
  // Tests for the key and not its value, so a field queued as null is also taken over and its
  // cleared text becomes the saved state.
  auto queuedKey = [&](const char* key) { return queued.contains(key); };
  if (queuedKey("title")) s.title = f.title;
  if (queuedKey("description")) s.description = f.description;
  if (queuedKey("price")) s.price = f.price;
  if (queuedKey("compare_at")) s.compareAt = f.compareAt;
  if (queuedKey("cost_price")) s.costPrice = f.costPrice;
  if (queuedKey("tax_inclusive")) s.taxInclusive = f.taxInclusive;
  if (queuedKey("kra_hs_code")) s.kraHsCode = f.kraHsCode;
  if (queuedKey("tags")) s.tags = f.tags;
  if (queuedKey("stock")) s.stock = f.stock;
  if (queuedKey("sku")) s.sku = f.sku;
  if (queuedKey("barcode")) s.barcode = f.barcode;
  if (queuedKey("allow_backorder")) s.allowBackorder = f.allowBackorder;
  if (queuedKey("status")) s.status = f.status;
  return s;
}

} // namespace vx::products
