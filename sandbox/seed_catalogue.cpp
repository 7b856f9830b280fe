// The demo shop's catalogue: categories, 40 products with EAN-13 barcodes and stock at both
// branches, five of them with variants, and two collections.
#include "sandbox/core.h"
#include "sandbox/ids.h"
#include "sandbox/seed.h"

#include <cmath>
#include <fmt/format.h>
#include <vector>

namespace vx::sandbox {
namespace {

// Repeated from seed.cpp, where the constant is local to that file. The LL suffix makes the
// product 64-bit, which differences of many days need.
constexpr std::int64_t kDay = 24LL * 3600 * 1000;

// Shares one numbering with the enum in seed.cpp, which skips 8 and 9. Reusing a number from there
// could give two records the same id.
enum SeedKind { kCategory = 9, kCollection = 8 };

struct CategorySeed {
  const char* name;
  const char* icon;
};

// A category's number is its position here, counted from 1, and ProductSeed::category refers to
// it. Reordering the rows would move products into other categories.
const CategorySeed kCategories[] = {
    {"Groceries", "basket"},    {"Household", "home"}, {"Personal care", "sparkles"},
    {"Electronics", "battery"}, {"Fashion", "shirt"},  {"Stationery", "pencil"},
};

// Prices are in shillings and may have a fraction, as with the earphones at 499.5. A product's
// number is its row in kProducts, counted from 1; ids, SKUs, barcodes, collections and the seeded
// orders all depend on it.
struct ProductSeed {
  const char* title;
  double price;
  int category; // 1-based into kCategories
  int kilimani; // units at each branch
  int westlands;
  const char* brand;
  const char* status;
};

// Products 32 to 36 have variants; their branch figures are spread over the variants below.
const ProductSeed kProducts[] = {
    {"White Sugar 1kg", 185, 1, 60, 24, "Kilimani Pantry", "active"},
    {"Sifted Maize Meal 2kg", 230, 1, 45, 30, "Kilimani Pantry", "active"},
    {"Home Baking Flour 2kg", 245, 1, 30, 18, "Kilimani Pantry", "active"},
    {"Fresh Milk 500ml", 65, 1, 40, 20, "Highland Dairy", "active"},
    {"Kenya Tea Leaves 500g", 320, 1, 25, 12, "Highland Estates", "active"},
    {"Ground Coffee 250g", 650, 1, 3, 0, "Highland Estates", "active"},
    {"Long Grain Rice 2kg", 390, 1, 20, 10, "Kilimani Pantry", "active"},
    {"Cooking Oil 1L", 420, 1, 18, 9, "Kilimani Pantry", "active"},
    {"Brown Bread 400g", 70, 1, 15, 10, "Mtaani Bakery", "active"},
    {"Eggs Tray (30)", 480, 1, 12, 6, "Shamba Fresh", "active"},
    {"Drinking Water 1L", 60, 1, 48, 36, "Mlima Springs", "active"},
    {"Mango Juice 1L", 180, 1, 20, 14, "Shamba Fresh", "active"},
    {"Roasted Groundnuts 250g", 150, 1, 22, 10, "Mtaani Snacks", "active"},
    {"Acacia Honey 500g", 550, 1, 0, 0, "Shamba Fresh", "active"},
    {"Table Salt 1kg", 45, 1, 35, 20, "Kilimani Pantry", "active"},
    {"Bar Soap 1kg", 210, 2, 24, 12, "Safi Home", "active"},
    {"Laundry Detergent 1kg", 340, 2, 16, 8, "Safi Home", "active"},
    {"Dishwashing Liquid 750ml", 260, 2, 14, 6, "Safi Home", "active"},
    {"Toothpaste 140g", 195, 3, 20, 12, "Tabasamu", "active"},
    {"Toilet Paper (10 Pack)", 520, 2, 10, 5, "Safi Home", "active"},
    {"Petroleum Jelly 250ml", 170, 3, 18, 9, "Tabasamu", "active"},
    {"Body Lotion 400ml", 450, 3, 9, 4, "Tabasamu", "active"},
    {"Shea Butter 200g", 600, 3, 4, 2, "Asili Naturals", "active"},
    {"Matchboxes (10 Pack)", 50, 2, 30, 20, "Safi Home", "active"},
    {"Candles (6 Pack)", 120, 2, 20, 10, "Safi Home", "active"},
    {"Rechargeable Torch", 850, 4, 6, 3, "Mwanga", "active"},
    {"AA Batteries (4 Pack)", 280, 4, 15, 8, "Mwanga", "active"},
    {"USB-C Phone Charger", 750, 4, 8, 5, "Mwanga", "active"},
    {"Wired Earphones", 499.5, 4, 10, 4, "Mwanga", "active"},
    {"Thermos Flask 1L", 1250, 2, 5, 2, "Jikoni", "active"},
    {"Sufuria Set (3 pcs)", 2450, 2, 3, 1, "Jikoni", "active"},
    {"Kikoi Beach Wrap", 1200, 5, 0, 0, "Pwani Textiles", "active"},
    {"Maasai Shuka Blanket", 1500, 5, 0, 0, "Pwani Textiles", "active"},
    {"Cotton T-Shirt", 850, 5, 0, 0, "Kilimani Wear", "active"},
    {"Leather Sandals", 1800, 5, 0, 0, "Kilimani Wear", "active"},
    {"Kiondo Basket", 1100, 5, 0, 0, "Asili Naturals", "active"},
    {"Beaded Bracelet", 350, 5, 12, 6, "Asili Naturals", "active"},
    {"Reusable Shopping Bag", 30, 2, 50, 40, "Safi Home", "draft"},
    {"Exercise Book 200 Pages", 85, 6, 40, 25, "Shule Supplies", "active"},
    {"Ballpoint Pens (10 Pack)", 200, 6, 0, 0, "Shule Supplies", "archived"},
};

// The options are a list, not a map, because their order decides how the variant's name reads.
struct VariantSeed {
  int product; // 1-based into kProducts
  std::vector<std::pair<const char*, const char*>> options;
  double price;
  int kilimani, westlands;
};

// The table is built on the first call and then shared by reference. Order among rows of the same
// product matters, as it gives the variant number used in ids, SKUs and barcodes. Rows of
// different products need not be grouped, since productRecord picks out its own.
const std::vector<VariantSeed>& variantSeeds() {
  static const std::vector<VariantSeed> all = {
      {32, {{"Colour", "Red"}}, 1200, 4, 2},
      {32, {{"Colour", "Blue"}}, 1200, 3, 0},
      {32, {{"Colour", "Green"}}, 1200, 0, 0},
      {33, {{"Colour", "Red Check"}}, 1500, 5, 2},
      {33, {{"Colour", "Blue Check"}}, 1650, 2, 1},
      {34, {{"Size", "S"}, {"Colour", "Black"}}, 850, 5, 2},
      {34, {{"Size", "M"}, {"Colour", "Black"}}, 850, 8, 3},
      {34, {{"Size", "L"}, {"Colour", "Black"}}, 850, 4, 1},
      {34, {{"Size", "S"}, {"Colour", "White"}}, 850, 3, 1},
      {34, {{"Size", "M"}, {"Colour", "White"}}, 850, 0, 0},
      {34, {{"Size", "L"}, {"Colour", "White"}}, 900, 2, 2},
      {35, {{"Size", "40"}}, 1800, 2, 1},
      {35, {{"Size", "41"}}, 1800, 3, 1},
      {35, {{"Size", "42"}}, 1800, 1, 0},
      {35, {{"Size", "43"}}, 1950, 0, 0},
      {36, {{"Size", "Small"}}, 1100, 6, 3},
      {36, {{"Size", "Large"}}, 1600, 2, 1},
  };
  return all;
}

// Variant 0 stands for the product itself: sku(34) is KCS-034 and sku(34, 2) is KCS-034-02. The
// purchase order in seed.cpp spells out KCS-001 and KCS-002, so a new format must be carried over
// there.
std::string sku(int product, int variant = 0) {
  return variant ? fmt::format("KCS-{:03}-{:02}", product, variant)
                 : fmt::format("KCS-{:03}", product);
}

// The name is a copy of the branch's name in seedLocations and must be kept equal to it.
json locationRow(int location, const char* name, int available) {
  return {{"location_id", demo::locationId(location)},
          {"name", name},
          {"available", available},
          {"committed", 0},
          {"unavailable", 0}};
}

json locationRows(int kilimani, int westlands) {
  return json::array(
      {locationRow(1, "Kilimani Shop", kilimani), locationRow(2, "Westlands Kiosk", westlands)});
}

// Builds the full record in memory without saving it, because seedCatalogue still has to add
// collection ids. The number n is the product's 1-based row and must match p.
json productRecord(Core& core, int n, const ProductSeed& p) {
  // Product 1 was created 59 days ago and product 40 twenty days ago. Sorting by creation date
  // therefore gives the table's order, which a test relies on. From product 61 on, the date would
  // lie in the future.
  std::int64_t created = core.now() - (60 - n) * kDay;
  // Cost is 70 percent of the price, rounded to a whole shilling: 230 gives 161. The barcode text
  // is seven fixed digits plus the number padded to five, which makes the twelve that ean13
  // expects; product 1 becomes 6161234000014. The category is 1-based, hence the minus one for the
  // array.
  json product = {{"_id", demo::productId(n)},
                  {"title", p.title},
                  {"description", fmt::format("<p>{} from {}.</p>", p.title, p.brand)},
                  {"price", p.price},
                  {"cost_price", std::round(p.price * 0.7)},
                  {"currency", "KES"},
                  {"sku", sku(n)},
                  {"barcode", ean13(fmt::format("6161234{:05}", n))},
                  {"barcode_type", "EAN13"},
                  {"kra_hs_code", ""},
                  {"category_id", seedId(kCategory, p.category)},
                  {"sub_category_id", nullptr},
                  {"condition", "new"},
                  {"tags", json::array({kCategories[p.category - 1].name})},
                  {"brand_name", p.brand},
                  {"product_type", kCategories[p.category - 1].name},
                  {"status", p.status},
                  {"tax_inclusive", true},
                  {"allow_backorder", false},
                  {"free_shipping", false},
                  {"low_stock_alert", 5},
                  {"images", json::array()},
                  {"variants", json::array()},
                  {"collection_ids", json::array()},
                  {"sales_channels", {"online_store", "pos"}},
                  {"created_at", isoFromMillis(created)}};
  if (n == 29) product["compare_at"] = 650;

  // Starts from the product's own figures and adds those of its variants. Rows with variants must
  // therefore hold 0 for both branches, or stock would exceed the sum over the variants.
  int kilimani = p.kilimani, westlands = p.westlands, index = 0;
  for (const auto& v : variantSeeds()) {
    if (v.product != n) continue;
    // Counts matching rows alone, so numbering starts at 1 for each product.
    ++index;
    json options = json::object();
    std::string name;
    // The separator is added from the second value on: S and Black give "S / Black", and a single
    // option gives just its value.
    for (const auto& [key, value] : v.options) {
      options[key] = value;
      name += (name.empty() ? "" : " / ") + std::string(value);
    }
    // The seventh digit is 5 here and 4 in product barcodes, so the two ranges cannot overlap.
    // Three digits for the product and two for the variant again make twelve; variant 2 of product
    // 34 starts from 616123503402.
    product["variants"].push_back({{"_id", demo::variantId(n, index)},
                                   {"name", name},
                                   {"options", options},
                                   {"price", v.price},
                                   {"sku", sku(n, index)},
                                   {"barcode", ean13(fmt::format("6161235{:03}{:02}", n, index))},
                                   {"stock", v.kilimani + v.westlands},
                                   {"weight", 0},
                                   {"is_active", true}});
    kilimani += v.kilimani;
    westlands += v.westlands;
  }
  // With variants, SKU and barcode belong to the variants, and the product's own are removed so
  // that no code stands for the whole group. Readers must allow for their absence, as orderItems
  // does.
  if (!product["variants"].empty()) {
    product.erase("sku");
    product.erase("barcode");
  }
  // Must follow the loop, which completes both figures. For the T-shirt they come to 22 and 9, so
  // stock is 31, the same as the sum over its variants.
  product["inventory_locations"] = locationRows(kilimani, westlands);
  product["stock"] = kilimani + westlands;
  return product;
}

} // namespace

// Digits are weighted 1 and 3 in turn from the left, and the check digit lifts the sum to a
// multiple of ten. The input must be twelve digits: characters are not checked, extra ones are cut
// off, and a shorter text yields a code that is too short.
std::string ean13(std::string_view d) {
  int sum = 0;
  for (std::size_t i = 0; i < 12 && i < d.size(); ++i)
    sum += (d[i] - '0') * (i % 2 ? 3 : 1);
  // For 400638133393 the sum is 20 + 3 * 23 = 89, so the digit is 1. The outer remainder covers a
  // sum that already ends in 0, where 10 - 0 would not be a single digit.
  return std::string(d.substr(0, 12)) + static_cast<char>('0' + (10 - sum % 10) % 10);
}

// Saves categories, then builds the products in memory, lets the collections add their ids to
// them, and saves the products last.
void seedCatalogue(Core& core, const std::string& sellerId) {
  int n = 0;
  for (const auto& c : kCategories) {
    ++n;
    core.save("categories", sellerId,
              {{"_id", seedId(kCategory, n)}, {"name", c.name}, {"icon", c.icon}});
  }
  // Held here until the collections are done. Product number k sits at index k - 1.
  std::vector<json> products;
  n = 0;
  for (const auto& p : kProducts)
    products.push_back(productRecord(core, ++n, p));

  // Product numbers, not ids. Each must lie between 1 and 40, since it is used as an index without
  // a check.
  const json breakfast = {1, 4, 5, 6, 9, 10, 12, 14};
  const json crafts = {32, 33, 36, 37};
  // Records membership on both sides: the product's id in the collection and the collection's id
  // in the product. For member 14, the honey, that is products[13].
  auto collection = [&](int id, const char* title, const char* slug, const json& members) {
    json ids = json::array();
    for (int member : members) {
      ids.push_back(demo::productId(member));
      products[member - 1]["collection_ids"].push_back(seedId(kCollection, id));
    }
    core.save("collections", sellerId,
              {{"_id", seedId(kCollection, id)},
               {"title", title},
               {"slug", slug},
               {"description", ""},
               {"type", "manual"},
               {"product_ids", ids},
               {"is_published", true}});
  };
  collection(1, "Breakfast essentials", "breakfast-essentials", breakfast);
  collection(2, "Gifts & crafts", "gifts-and-crafts", crafts);
  // Has to come after both collection calls; products saved earlier would be stored without their
  // collection ids.
  for (auto& p : products)
    core.save("products", sellerId, p);
}

} // namespace vx::sandbox
