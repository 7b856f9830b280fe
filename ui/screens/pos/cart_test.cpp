// The cart's arithmetic and operations, with no screen around them.
#include "ui/screens/pos/cart.h"
#include "ui/screens/pos/cart_money.h"
#include "ui/screens/pos/catalogue.h"

#include <gtest/gtest.h>

namespace vx::pos {
namespace {

using nlohmann::json;

// Builds a cart line for the tests. The key comes from lineKey, so addUnit, put and find match
// these lines by product and variant; with no variant the key is the bare product id. The title is
// fixed because no test reads it.
CartLine line(std::string product, std::optional<std::string> variant, double price, int qty = 1) {
  CartLine l;
  l.product_id = std::move(product);
  l.variant_id = std::move(variant);
  l.key = lineKey(l.product_id, l.variant_id);
  l.title = "T";
  l.price = price;
  l.quantity = qty;
  return l;
}

// `value` carries the shillings or the percentage, while `amount` matters to the voucher cases,
// whose `value` is 0. A code is set for vouchers only.
CartDiscount discountOf(CartDiscount::Mode mode, double value, double amount = 0) {
  CartDiscount d;
  d.mode = mode;
  d.value = value;
  d.amount = amount;
  if (mode == CartDiscount::Mode::Voucher) d.code = "KARIBU10";
  return d;
}

TEST(CartMoney, FormatsAmountsTheWayTheTillShowsThem) {
  struct Case {
    double amount;
    const char* text;
  };
  // Decimals appear only when cents remain after rounding: 1234 shows none, 1234.5 shows two
  // digits, and 0.004 rounds to zero cents and so prints as a plain 0.
  for (const auto& c : std::vector<Case>{{1234, "Ksh 1,234"},
                                         {1234.5, "Ksh 1,234.50"},
                                         {1110.6, "Ksh 1,110.60"},
                                         {0, "Ksh 0"},
                                         {0.004, "Ksh 0"},
                                         {1234567.891, "Ksh 1,234,567.89"}})
    EXPECT_EQ(fmtMoney(c.amount), c.text) << c.amount;
  // The second argument replaces the default "Ksh" prefix.
  EXPECT_EQ(fmtMoney(50, "KES"), "KES 50");
}

TEST(CartMoney, ResolvesDiscountsWithinTheSubtotal) {
  using M = CartDiscount::Mode;
  struct Case {
    std::optional<CartDiscount> discount;
    double subtotal;
    double amount;
  };
  // The result is rounded to cents and kept between 0 and the subtotal: 12.5 % of 99.99 is
  // 12.49875, which becomes 12.5. A voucher of 200 on a subtotal of 150 gives 150, and an empty
  // cart gives 0 whatever the discount.
  for (const auto& c : std::vector<Case>{
           {std::nullopt, 1000, 0},
           {discountOf(M::Amount, 150), 1000, 150},
           {discountOf(M::Amount, -5), 1000, 0},
           {discountOf(M::Amount, 5000), 1000, 1000}, // never more than the subtotal
           {discountOf(M::Percent, 10), 1234, 123.4},
           {discountOf(M::Percent, 150), 1234, 1234}, // taken as 100 %
           {discountOf(M::Percent, 12.5), 99.99, 12.5},
           {discountOf(M::Voucher, 0, 200), 1000, 200},
           {discountOf(M::Voucher, 0, 200), 150, 150},
           {discountOf(M::Amount, 100), 0, 0},
       })
    EXPECT_DOUBLE_EQ(resolveDiscount(c.discount, c.subtotal), c.amount) << c.subtotal;
}

TEST(CartMoney, PreviewsTheTendersByThePaymentSheetsRules) {
  const json demo = {{"pass_fees_to_buyer", true},
                     {"split_payments", true},
                     {"transaction_fee_rates", {{"card", 0.029}}}};
  // 1234 with 10 % off: 1110.6 due; M-Pesa 17 and card 32 (both whole shillings, halves up).
  TenderPreview t = tenderPreview(demo, 1110.6);
  // Cash carries no fee. The M-Pesa fee is 1.5 %, 16.659 rounded to 17, and the card fee is 2.9 %,
  // 32.2074 rounded to 32; each is added to the 1110.6 due.
  EXPECT_DOUBLE_EQ(t.cash, 1110.6);
  EXPECT_DOUBLE_EQ(t.mpesaFee, 17);
  EXPECT_DOUBLE_EQ(t.mpesa, 1127.6);
  EXPECT_TRUE(t.cardAvailable);
  EXPECT_DOUBLE_EQ(t.cardFee, 32);
  EXPECT_DOUBLE_EQ(t.card, 1142.6);
  // The rate is stored as a fraction and shown as a percentage, without a percent sign.
  EXPECT_EQ(ratePercentText(t.cardRate), "2.9");

  // Without card payments set up there is no card amount to preview at all.
  json noCards = demo;
  // Only the card part depends on split_payments. The M-Pesa fee remains, which is why showsFees
  // is still true below.
  noCards["split_payments"] = false;
  t = tenderPreview(noCards, 1110.6);
  EXPECT_FALSE(t.cardAvailable);
  EXPECT_DOUBLE_EQ(t.cardFee, 0);
  EXPECT_TRUE(t.showsFees());

  // A seller without a rate of its own pays the sheet's default; one who absorbs fees pays none.
  json noRate = {{"split_payments", true}};
  // This seller has no pass_fees_to_buyer entry either, so a missing flag counts as passing the
  // fees on: 1000 at the default 2.9 % is 29.
  EXPECT_DOUBLE_EQ(cardFeeFor(noRate, 1000), 29);
  json absorbs = demo;
  absorbs["pass_fees_to_buyer"] = false;
  t = tenderPreview(absorbs, 1000);
  EXPECT_FALSE(t.showsFees());
  // Nothing due means no fee, even for a seller who passes fees on.
  EXPECT_DOUBLE_EQ(mpesaFeeFor(demo, 0), 0);
  EXPECT_DOUBLE_EQ(mpesaFeeFor(demo, 100), 2); // 1.5 rounds up
}

TEST(Cart, ScansAddUnitsAndTheDialogPutsQuantities) {
  Cart cart;
  cart.addUnit(line("p1", std::nullopt, 185));
  cart.addUnit(line("p1", std::nullopt, 185));
  ASSERT_EQ(cart.lines.size(), 1u);
  EXPECT_EQ(cart.lines[0].quantity, 2) << "the same barcode twice: one line of two";
  cart.put(line("p1", std::nullopt, 185, 1));
  EXPECT_EQ(cart.lines[0].quantity, 1) << "a confirmed line replaces, it does not add";
  // A key the cart doesn't hold yet is appended, so this line lands at index 1.
  cart.put(line("p2", "v1", 850, 3));
  EXPECT_EQ(cart.lines.size(), 2u);
  EXPECT_EQ(cart.lines[1].key, "p2::v1");
  CartTotals t = cart.totals();
  // The second line is 3 × 850 = 2550. The count adds up units, 1 + 3, rather than lines.
  EXPECT_DOUBLE_EQ(t.subtotal, 185 + 2550);
  EXPECT_EQ(t.count, 4);
  // The 10000 is capped at the subtotal of 2735, which leaves a total of exactly 0.
  cart.discount = discountOf(CartDiscount::Mode::Amount, 10000);
  EXPECT_DOUBLE_EQ(cart.totals().total, 0) << "never negative";
}

TEST(Cart, AnEditedLineWithAnotherVariantTakesTheOldLinesPlace) {
  Cart cart;
  cart.put(line("tee", "black-m", 850, 2));
  cart.put(line("sugar", std::nullopt, 185));
  // The first argument is the key the line had before the edit. The new line carries a different
  // key, so the old one is needed to find the place to fill.
  cart.replace("tee::black-m", line("tee", "white-l", 900, 2));
  ASSERT_EQ(cart.lines.size(), 2u);
  EXPECT_EQ(cart.lines[0].key, "tee::white-l") << "in the place of the edited line";
  EXPECT_EQ(cart.find("tee::black-m"), nullptr) << "the old variant's line is gone";

  // Changing to a variant that already has a line leaves one line of it, with the new quantity.
  cart.put(line("tee", "black-s", 850, 1));
  // Before this call black-s sits last, at index 2, with quantity 1. The edited line takes index 0
  // and the older black-s line is dropped, since keys must stay unique; its quantity is not added,
  // so the result is 4 and not 5.
  cart.replace("tee::white-l", line("tee", "black-s", 850, 4));
  ASSERT_EQ(cart.lines.size(), 2u);
  EXPECT_EQ(cart.lines[0].key, "tee::black-s");
  EXPECT_EQ(cart.lines[0].quantity, 4);
  EXPECT_EQ(cart.lines[1].key, "sugar");
}

TEST(Cart, ClearKeepsTheCustomerAndResetForgetsIt) {
  Cart cart;
  cart.put(line("p1", std::nullopt, 100));
  cart.customer = SaleCustomer{std::nullopt, "Achieng", std::nullopt, std::nullopt, std::nullopt};
  cart.discount = discountOf(CartDiscount::Mode::Percent, 10);
  cart.note = "gift";
  cart.clear();
  EXPECT_TRUE(cart.empty());
  // The comparison covers all fields, so the mode must be back at Amount as well as the value at
  // 0.
  EXPECT_EQ(cart.discount, NO_DISCOUNT);
  EXPECT_TRUE(cart.note.empty());
  EXPECT_TRUE(cart.customer.has_value());
  cart.reset();
  EXPECT_FALSE(cart.customer.has_value());
}

TEST(Catalogue, ReadsProductsCustomersAndPins) {
  // A product without a status counts as active; the checks below show that case doesn't matter.
  EXPECT_TRUE(sellable(json{{"title", "x"}}));
  EXPECT_FALSE(sellable(json{{"status", "Draft"}}));
  EXPECT_FALSE(sellable(json{{"status", "SUSPENDED"}}));
  EXPECT_TRUE(sellable(json{{"status", "active"}}));

  // v2 is switched off, while v3 has no is_active entry and still counts as active. v3 also has no
  // price, and v1 no image, so each has to fall back on the product for one of them.
  json product = {{"_id", "p"},
                  {"title", "Tee"},
                  {"price", 800},
                  {"images", {{{"url", "https://img/a.jpg"}}}},
                  {"variants",
                   {{{"_id", "v1"}, {"name", "S"}, {"price", 850}, {"is_active", true}},
                    {{"_id", "v2"}, {"name", "M"}, {"is_active", false}},
                    {{"_id", "v3"}, {"name", "L"}, {"image", {{"url", "https://img/l.jpg"}}}}}}};
  auto active = activeVariants(product);
  ASSERT_EQ(active.size(), 2u);
  // With v2 filtered out, active[0] is v1 and active[1] is v3.
  CartLine l = lineFor(product, &active[0]);
  EXPECT_EQ(l.key, "p::v1");
  EXPECT_EQ(l.price, 850);
  EXPECT_EQ(l.image, "https://img/a.jpg");
  CartLine large = lineFor(product, &active[1]);
  EXPECT_EQ(large.price, 800) << "a variant without a price takes the product's";
  EXPECT_EQ(large.image, "https://img/l.jpg");

  EXPECT_EQ(customerDisplayName(json{{"first_name", "Wanjiru"}, {"last_name", "Kamau"}}),
            "Wanjiru Kamau");
  EXPECT_EQ(customerDisplayName(json{{"phone", "0712"}}), "0712");
  EXPECT_EQ(customerDisplayName(json::object()), "Unnamed");

  // In order: spaces and lower case are repaired first, a plain valid PIN, one digit short, a
  // wrong first letter, and a digit where the last letter belongs.
  for (const auto& [pin, valid] : std::vector<std::pair<const char*, bool>>{{" p051234567x ", true},
                                                                            {"A123456789Z", true},
                                                                            {"P05123456X", false},
                                                                            {"B051234567X", false},
                                                                            {"P0512345678", false}})
    EXPECT_EQ(isValidKraPin(normalizeKraPin(pin)), valid) << pin;
}

} // namespace
} // namespace vx::pos
