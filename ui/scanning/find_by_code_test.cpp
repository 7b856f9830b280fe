/*
 * Pins down the order in which `findByCode` tries its rules. One shared catalogue repeats codes
 * across rows on purpose, and a table of cases checks which row wins each collision. Three smaller
 * tests cover barcode before SKU on products, the same within one product, and rows of odd shapes.
 */
#include "ui/scanning/find_by_code.h"

#include <gtest/gtest.h>

namespace vx::scanning {
namespace {

using nlohmann::json;

// The id doubles as the name; barcode and SKU are plain JSON, so a test can pass null for either.
json variant(const char* id, json barcode, json sku, bool active = true) {
  return {{"_id", id}, {"name", id}, {"barcode", barcode}, {"sku", sku}, {"is_active", active}};
}

// A small catalogue with the collisions that decide the order of the rules.
std::vector<json> catalogue() {
  // These pairs must stay equal for the cases to mean anything: p1's barcode is v-bottle's SKU and
  // p1's SKU is v-bottle's barcode, p2's barcode is v-can's SKU, the inactive v-old shares its
  // barcode with p4, and v-blue's barcode is p6's SKU.
  return {
      {{"_id", "p1"}, {"title", "Unga"}, {"barcode", "6161000000011"}, {"sku", "UNGA-2KG"}},
      {{"_id", "p2"},
       {"title", "T-shirt"},
       {"barcode", "shared-code"},
       {"sku", "TEE"},
       {"variants", json::array({variant("v-red", "6161000000028", "TEE-RED"),
                                 variant("v-old", "6161000000035", "TEE-OLD", false),
                                 variant("v-blue", "TEE-BLUE-BC", "ABC123")})}},
      {{"_id", "p3"},
       {"title", "Soda"},
       {"sku", "SODA"},
       {"variants", json::array({variant("v-can", "6161000000042", "shared-code"),
                                 variant("v-bottle", "UNGA-2KG", "6161000000011")})}},
      {{"_id", "p4"}, {"title", "Old stock"}, {"barcode", "6161000000035"}},
      {{"_id", "p5"}, {"title", "Number code"}, {"barcode", 6161000000059}},
      {{"_id", "p6"}, {"title", "Bread"}, {"sku", "TEE-BLUE-BC"}},
  };
}

// One lookup and the ids it should end at; `what` names the case in a failure message.
struct Case {
  const char* what;
  std::string code;
  const char* product; // "" for no match
  const char* variant; // "" for a product-level match
};

TEST(FindByCode, FollowsTheMatchingRulesInOrder) {
  const std::vector<Case> cases = {
      {"a variant barcode", "6161000000028", "p2", "v-red"},
      {"a variant SKU, ignoring case and surrounding space", "  abc123 \t", "p2", "v-blue"},
      {"a product barcode loses to a later variant SKU", "6161000000011", "p3", "v-bottle"},
      {"a product SKU loses to a later variant barcode", "unga-2kg", "p3", "v-bottle"},
      {"a product-level barcode of one product loses to a later product's variant SKU",
       "shared-code", "p3", "v-can"},
      {"a variant barcode beats a later product's SKU", "tee-blue-bc", "p2", "v-blue"},
      {"a product SKU", "soda", "p3", ""},
      {"an inactive variant's barcode does not match it; the product-level one does",
       "6161000000035", "p4", ""},
      {"an inactive variant's SKU matches nothing", "TEE-OLD", "", ""},
      {"a barcode stored as a number", "6161000000059", "p5", ""},
      {"an unknown code", "999", "", ""},
      {"an empty code", "   ", "", ""},
  };
  const std::vector<json> products = catalogue();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto match = findByCode(products, c.code);
    if (std::string(c.product).empty()) {
      EXPECT_FALSE(match.has_value());
      // Without a match there is nothing to look into, and the checks below would read an empty
      // optional.
      continue;
    }
    ASSERT_TRUE(match.has_value());
    EXPECT_EQ(match->product["_id"], c.product);
    if (std::string(c.variant).empty()) {
      EXPECT_FALSE(match->variant.has_value());
    } else {
      ASSERT_TRUE(match->variant.has_value());
      EXPECT_EQ((*match->variant)["_id"], c.variant);
    }
  }
}

TEST(FindByCode, ProductLevelBarcodesComeBeforeProductLevelSkus) {
  // The SKU of the first product and the barcode of the second are the same code.
  const std::vector<json> products = {{{"_id", "a"}, {"sku", "X1"}},
                                      {{"_id", "b"}, {"barcode", "x1"}}};
  // Product "a" comes first in the list but matches only by SKU, so "b" wins: all barcodes are
  // tried before the first SKU.
  auto match = findByCode(products, "X1");
  ASSERT_TRUE(match.has_value());
  EXPECT_EQ(match->product["_id"], "b");
}

TEST(FindByCode, WithinAProductVariantBarcodesComeBeforeVariantSkus) {
  const std::vector<json> products = {
      {{"_id", "a"},
       {"variants", json::array({variant("first", "111", "Q7"), variant("second", "Q7", "222")})}}};
  // "Q7" is the SKU of the first variant and the barcode of the second. The second wins, because
  // the barcodes of all the variants are compared before their SKUs.
  auto match = findByCode(products, "q7");
  ASSERT_TRUE(match.has_value());
  EXPECT_EQ((*match->variant)["_id"], "second");
}

// The only match is in the last row, so the search has to get past a text, a `variants` that is no
// list, a list holding null and an empty object, and null codes. The stored " Z9 " also shows that
// the record's side is normalized.
TEST(FindByCode, RowsWithoutCodesOrWithOddShapesAreSkipped) {
  const std::vector<json> products = {
      json("not a record"),
      {{"_id", "a"}, {"variants", "none"}},
      {{"_id", "b"}, {"variants", json::array({json(nullptr), json::object()})}, {"sku", nullptr}},
      {{"_id", "c"}, {"variants", json::array({variant("v", nullptr, " Z9 ")})}},
  };
  auto match = findByCode(products, "z9");
  ASSERT_TRUE(match.has_value());
  EXPECT_EQ(match->product["_id"], "c");
  EXPECT_EQ((*match->variant)["_id"], "v");
}

} // namespace
} // namespace vx::scanning
