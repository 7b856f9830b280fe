#include "ui/screens/pos/variant_matrix.h"

#include <gtest/gtest.h>

namespace vx::pos {
namespace {

using nlohmann::json;

json variant(std::string name, json options = nullptr, double stock = 5) {
  json v = {{"name", std::move(name)}, {"stock", stock}};
  if (!options.is_null()) v["options"] = std::move(options);
  return v;
}

TEST(VariantMatrix, AxesComeFromOptionsInTheOrderTheNameGives) {
  std::vector<json> tees = {
      variant("S / Black", {{"Size", "S"}, {"Colour", "Black"}}),
      variant("M / Black", {{"Size", "M"}, {"Colour", "Black"}}),
      variant("S / White", {{"Size", "S"}, {"Colour", " White "}}),
  };
  auto m = variantMatrix(tees);
  ASSERT_TRUE(m);
  ASSERT_EQ(m->axes.size(), 2u);
  EXPECT_EQ(m->axes[0].name, "Size");
  EXPECT_EQ(m->axes[0].values, (std::vector<std::string>{"S", "M"}));
  EXPECT_EQ(m->axes[1].name, "Colour");
  EXPECT_EQ(m->axes[1].values, (std::vector<std::string>{"Black", "White"}));
  EXPECT_EQ(m->valuesOf[2], (std::vector<std::string>{"S", "White"}));

  // Lower-case keys are capitalised; without a name to follow the keys keep their own order.
  auto plain = variantMatrix({variant("a", {{"size", "S"}, {"fit", "Slim"}}),
                              variant("b", {{"size", "M"}, {"fit", "Slim"}})});
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->axes[0].name, "Fit");
  EXPECT_EQ(plain->axes[1].name, "Size");
}

TEST(VariantMatrix, NamesAreTheFallbackAndOddShapesGiveNone) {
  auto m = variantMatrix({variant("Red / L"), variant("Red / M"), variant("Blue / L")});
  ASSERT_TRUE(m);
  EXPECT_EQ(m->axes[0].name, "Option 1");
  EXPECT_EQ(m->axes[0].values, (std::vector<std::string>{"Red", "Blue"}));
  EXPECT_EQ(m->axes[1].name, "Option 2");
  EXPECT_EQ(m->axes[1].values, (std::vector<std::string>{"L", "M"}));

  EXPECT_FALSE(variantMatrix({variant("Red / L")})) << "one variant";
  EXPECT_FALSE(variantMatrix({variant("Red"), variant("Blue")})) << "one part each";
  EXPECT_FALSE(variantMatrix({variant("Red / L"), variant("Blue")})) << "parts differ";
  EXPECT_FALSE(variantMatrix({variant("Red / "), variant("Blue / L")})) << "an empty part";
  // Options with one key fall back to the names.
  auto colours = variantMatrix(
      {variant("Red / S", {{"Colour", "Red"}}), variant("Blue / S", {{"Colour", "Blue"}})});
  ASSERT_TRUE(colours);
  EXPECT_EQ(colours->axes[0].name, "Option 1");
}

TEST(VariantMatrix, ChoosingAValuePrefersStockThenAgreement) {
  std::vector<json> tees = {
      variant("S / Black", {{"Size", "S"}, {"Colour", "Black"}}, 0),
      variant("M / Black", {{"Size", "M"}, {"Colour", "Black"}}, 3),
      variant("M / White", {{"Size", "M"}, {"Colour", "White"}}, 0),
      variant("S / White", {{"Size", "S"}, {"Colour", "White"}}, 2),
  };
  auto m = *variantMatrix(tees);
  // Size M while White is chosen: M / White agrees but is out; M / Black is in stock and wins.
  EXPECT_EQ(bestVariantFor(m, tees, 0, "M", {"S", "White"}), 1u);
  // Size S with Black chosen: S / Black is out, S / White in stock wins.
  EXPECT_EQ(bestVariantFor(m, tees, 0, "S", {"M", "Black"}), 3u);
  EXPECT_EQ(variantWithValues(m, {"M", "White"}), 2u);
  EXPECT_FALSE(variantWithValues(m, {"XL", "White"}));
  EXPECT_FALSE(valueOutOfStock(m, tees, 1, "White"));
  tees[3]["stock"] = 0;
  EXPECT_TRUE(valueOutOfStock(m, tees, 1, "White"));
}

} // namespace
} // namespace vx::pos
