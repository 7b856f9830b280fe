// The payment sheet's rules that need no screen: quick cash amounts, the cash keypad, the
// countdown and phone texts, which backend links are used, and the cart's fingerprint.
#include "ui/runtime/context.h"
#include "ui/screens/pos/tender_cash.h"
#include "ui/screens/pos/tender_receipt.h"
#include "ui/screens/pos/tender_routing.h"
#include "ui/screens/pos/tender_sheet.h"

#include <gtest/gtest.h>

namespace vx::pos {
namespace {

using nlohmann::json;

// The suggestions lie strictly above the due amount, so an exact 1000 offers only 2000 and not
// 1000 itself. A fractional due is handled the same way: 1110.6 starts at 1150. A due of zero or
// less offers nothing, and no case expects more than three amounts.
TEST(QuickCashAmounts, OfferTheNextNotesAboveTheDueAmount) {
  struct Case {
    double due;
    std::vector<double> offered;
  } cases[] = {
      {1234, {1250, 1300, 1500}},   {980, {1000, 2000}},    {1000, {2000}},       {0, {}}, {-5, {}},
      {1110.6, {1150, 1200, 1500}}, {50, {100, 500, 1000}}, {20, {50, 100, 500}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(quickCashAmounts(c.due), c.offered) << c.due;
}

// A lone "0" is replaced by the next digit, not extended, and "00" on an empty entry counts as
// "0". A key that would pass seven characters is refused whole: "00" after "123456" leaves it at
// six digits instead of adding one zero. Whether the next key appends to a typed amount depends on
// the point: 1234 takes a 5 as "12345", while 1110.6 gives way to it.
TEST(CashEntry, KeysAppendWithinSevenCharactersAndAPointStartsAfresh) {
  struct Case {
    std::vector<std::string> keys; // "<" is backspace, "=x" types the amount x
    std::string text;
  } cases[] = {
      {{"1", "2", "3"}, "123"},
      {{"0"}, "0"},
      {{"0", "0"}, "0"},
      {{"00"}, "0"},
      {{"0", "5"}, "5"},
      {{"00", "7"}, "7"},
      {{"1", "2", "3", "4", "5", "6", "7", "8"}, "1234567"},
      {{"1", "2", "3", "4", "5", "6", "00"}, "123456"}, // would be 8 characters
      {{"=1110.6"}, "1110.6"},
      {{"=1110.6", "5"}, "5"}, // an exact amount with a point: the next key starts afresh
      {{"=1234", "5"}, "12345"},
      {{"=1250", "<", "<"}, "12"},
      {{"<"}, ""},
  };
  // Each case gets a new CashEntry, so no text or start-afresh state carries over from the one
  // before.
  for (const auto& c : cases) {
    CashEntry e;
    for (const auto& k : c.keys) {
      if (k == "<")
        e.backspace();
      else if (k[0] == '=')
        e.typeAmount(std::stod(k.substr(1)));
      else
        e.press(k);
    }
    EXPECT_EQ(e.text(), c.text) << ::testing::PrintToString(c.keys);
  }
  // Typed text is filtered, not refused: the comma, the letter and the second point are dropped
  // while the digits around them stay, so "1,2a3.4.5" becomes "123.45".
  CashEntry typed;
  typed.typeText("1,2a3.4.5");
  EXPECT_EQ(typed.text(), "123.45");
  EXPECT_DOUBLE_EQ(typed.tendered(), 123.45);
  // typeText replaces what was there, and an empty text tenders 0 rather than the earlier 123.45.
  typed.typeText("");
  EXPECT_EQ(typed.tendered(), 0);
}

// Seconds are rounded up so that the clock still shows time while any is left: 61001 ms is 62
// seconds, "1:02", and 500 ms is "0:01". Zero and overdue values share the last-check text. The
// phone grouping must also work on a number still being typed, hence the five-digit and
// three-digit inputs.
TEST(TenderTexts, CountdownAndKioskPhone) {
  EXPECT_EQ(countdownText(120000), "Waiting 2:00");
  EXPECT_EQ(countdownText(61001), "Waiting 1:02") << "seconds left rounded up";
  EXPECT_EQ(countdownText(500), "Waiting 0:01");
  EXPECT_EQ(countdownText(0), "Checking one last time\u2026");
  EXPECT_EQ(countdownText(-2500), "Checking one last time\u2026");
  EXPECT_EQ(groupedKioskPhone("0712345678"), "0712 345 678");
  EXPECT_EQ(groupedKioskPhone("07123"), "0712 3");
  EXPECT_EQ(groupedKioskPhone("071"), "071");
}

TEST(BackendLinks, OnlyHttpsLinksAreUsed) {
  struct Case {
    json value;
    std::string used;
  } cases[] = {
      {"https://checkout.paystack.com/abc", "https://checkout.paystack.com/abc"},
      {"  https://pay.example/x  ", "https://pay.example/x"},
      {"HTTPS://pay.example/x", "HTTPS://pay.example/x"},
      {"http://pay.example/x", ""},
      {"javascript:alert(1)", ""},
      {"data:text/html,hi", ""},
      {"https://", ""},
      {"https://pay.example/a b", ""},
      {"//pay.example/x", ""},
      {42, ""},
      {nullptr, ""},
  };
  for (const auto& c : cases) {
    json answer = {{"authorization_url", c.value}};
    EXPECT_EQ(httpsLink(answer, "authorization_url"), c.used) << c.value;
  }
  // An answer without the key counts as having no link.
  EXPECT_EQ(httpsLink(json::object(), "receipt_url"), "");
}

// The fingerprint decides whether a pending charge still belongs to a cart, so it must move with
// what is sold and stay put for the rest. Each variation below is a copy of the one-line cart, so
// a difference can come only from the field that was changed.
TEST(CartFingerprint, ChangesWithLinesDiscountAndCustomerOnly) {
  Cart cart;
  CartLine line;
  line.key = "p1";
  line.product_id = "p1";
  line.title = "Sugar";
  line.price = 185;
  cart.lines.push_back(line);
  const std::string base = cartFingerprint(cart);

  Cart same = cart;
  same.note = "a note";
  same.pending = PendingCharge{};
  EXPECT_EQ(cartFingerprint(same), base) << "the note and the pending charge are not the sale";

  Cart more = cart;
  more.lines[0].quantity = 2;
  EXPECT_NE(cartFingerprint(more), base);
  Cart discounted = cart;
  discounted.discount.value = 10;
  EXPECT_NE(cartFingerprint(discounted), base);
  // A customer known by name alone, with no other detail filled in, is already enough to change
  // the fingerprint.
  Cart withCustomer = cart;
  withCustomer.customer = SaleCustomer{};
  withCustomer.customer->name = "Wanjiru";
  EXPECT_NE(cartFingerprint(withCustomer), base);
}

// The numbers are chosen to show the clamp: two at 850 make 1700, and 150 percent is held to 100,
// so the resolved discount is the full 1700 and not 2550.
TEST(SaleFields, CarryTheCartWithoutPricesAndTheExtrasOnlyWhenGiven) {
  TenderRequest request;
  CartLine line;
  line.product_id = "p1";
  line.variant_id = "v1";
  line.variant_name = "M / Black";
  line.quantity = 2;
  line.price = 850;
  request.cart.lines.push_back(line);
  request.cart.discount = CartDiscount{CartDiscount::Mode::Percent, 150, "", 0};
  request.till = TillLocation{"loc1", "Kilimani Shop"};
  SaleExtras none;
  json body = saleFields(request, none);
  // The whole item is compared, so a price slipping into the body would fail here, as would
  // leaving out the empty image.
  EXPECT_EQ(body["items"][0], json::parse(R"({"product_id":"p1","variant_id":"v1",
      "variant_name":"M / Black","image":"","quantity":2})"));
  EXPECT_EQ(body["discount_type"], "percentage");
  EXPECT_EQ(body["discount_value"], 100) << "clamped";
  EXPECT_EQ(body["discount"], 1700);
  EXPECT_EQ(body["location_id"], "loc1");
  EXPECT_FALSE(body.contains("tax_id"));
  EXPECT_FALSE(body.contains("promoter_code"));
  EXPECT_FALSE(body.contains("customer"));
  EXPECT_EQ(counterSaleBody(request, none, "cash")["tax_id"], "") << "sale always carries it";

  // The same request now carries a voucher and both extras, and the body must follow the new
  // discount without keeping the percentage.
  request.cart.discount = CartDiscount{CartDiscount::Mode::Voucher, 0, "KARIBU10", 170};
  SaleExtras extras;
  extras.taxId = "P051234567X";
  extras.promoterCode = "AGENT7";
  body = counterSaleBody(request, extras, "mpesa");
  EXPECT_EQ(body["discount_type"], "voucher");
  EXPECT_EQ(body["coupon_code"], "KARIBU10");
  EXPECT_EQ(body["tax_id"], "P051234567X");
  EXPECT_EQ(body["promoter_code"], "AGENT7");
  EXPECT_EQ(body["payment_method"], "mpesa");
}

} // namespace
} // namespace vx::pos

namespace vx::pos {
namespace {

// The search resumes one character after each match, so overlapping matches count too: "aa" is
// found twice in "aaa".
int occurrences(const std::string& text, const std::string& what) {
  int n = 0;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
    ++n;
  return n;
}

TEST(ReceiptDialogDocument, SizedToThePaperWithTheMerchantCopyOnAPageOfItsOwn) {
  ui::Context context; // no receipt templates: the built-in receipt
  json order = {
      {"_id", "665007000000000000000009"},
      {"order_number", "OFF-7Q2K9D"},
      {"currency", "KES"},
      {"subtotal", 370},
      {"discount", 0},
      {"total", 370},
      {"items", json::array({{{"title", "White Sugar 1kg"}, {"quantity", 2}, {"price", 185}}})},
      {"payment", {{"status", "paid"}, {"method", "cash"}}},
      {"created_at", "2026-12-20T09:15:00.000Z"}};
  json seller = {{"business_name", "Kilimani Corner Store"}};

  // At 58 mm with no merchant copy, the item's title must appear exactly once, which is the
  // baseline for the two-copy document below.
  std::string single = receiptDialogDocument(order, seller, 58, false);
  EXPECT_NE(single.find("size: 58mm auto"), std::string::npos);
  EXPECT_NE(single.find("<title>Receipt OFF-7Q2K9D</title>"), std::string::npos);
  EXPECT_EQ(occurrences(single, "White Sugar 1kg"), 1);
  EXPECT_EQ(single.find("MERCHANT COPY"), std::string::npos);

  std::string copies = receiptDialogDocument(order, seller, 0, true);
  EXPECT_NE(copies.find("size: 80mm auto"), std::string::npos) << "no width: 80 mm";
  EXPECT_EQ(occurrences(copies, "White Sugar 1kg"), 2);
  // The position is checked first, because npos is larger than any offset and would pass the order
  // comparison on its own.
  auto banner = copies.find("MERCHANT COPY");
  ASSERT_NE(banner, std::string::npos);
  EXPECT_GT(banner, copies.find("White Sugar 1kg")) << "the copy follows the customer's receipt";
  EXPECT_NE(copies.find("break-before:page"), std::string::npos);
}

} // namespace
} // namespace vx::pos
