/*
 * Checks the order readers on plain JSON values, with neither a backend nor a screen. The cases
 * pair complete orders with ones whose fields are missing, blank or of the wrong type, to pin down
 * each fallback.
 */
#include "ui/screens/orders/order_text.h"

#include <gtest/gtest.h>

namespace vx::orders {
namespace {

using nlohmann::json;

TEST(OrderText, NumberFallsBackToTheIdsLastSixCharactersUpperCased) {
  // A numeric order_number reads the same as text. An id shorter than six characters is used
  // whole, so "ab1" gives "AB1", and an empty order gives an empty number.
  struct Case {
    json order;
    const char* number;
    bool offline;
  } cases[] = {
      {{{"order_number", "1042"}, {"_id", "64fa0c9e1b2d"}}, "1042", false},
      {{{"order_number", 1042}}, "1042", false},
      {{{"order_number", "OFF-7-3"}}, "OFF-7-3", true},
      {{{"_id", "64fa0c9e1b2d"}}, "9E1B2D", false},
      {{{"_id", "ab1"}}, "AB1", false},
      {json::object(), "", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(orderNumberText(c.order), c.number) << c.order;
    EXPECT_EQ(isOfflineNumber(c.order), c.offline) << c.order;
  }
}

TEST(OrderText, MethodTotalAndTimeReadWhatIsThere) {
  const json order = {{"payment", {{"method", "MPesa"}}},
                      {"total", 1250.5},
                      {"created_at", "2025-12-15T11:03:00Z"}};
  EXPECT_EQ(paymentMethodOf(order), "mpesa");
  EXPECT_DOUBLE_EQ(orderTotal(order), 1250.5);
  EXPECT_EQ(saleTimeText(order), "2025-12-15T11:03:00Z");
  ASSERT_TRUE(saleTime(order).has_value());

  // With both times present, time_of_supply wins over created_at.
  json supplied = order;
  supplied["time_of_supply"] = "2025-12-15T10:59:00Z";
  EXPECT_EQ(saleTimeText(supplied), "2025-12-15T10:59:00Z");

  // Each field is present but unusable: a payment that is not an object, a total given as text,
  // and a time that does not parse.
  const json odd = {{"payment", "cash"}, {"total", "1250"}, {"created_at", "yesterday"}};
  EXPECT_EQ(paymentMethodOf(odd), "");
  EXPECT_EQ(orderTotal(odd), 0);
  EXPECT_FALSE(saleTime(odd).has_value());
}

TEST(OrderText, CustomerIsTheShippingNameElseTheCustomersName) {
  // A shipping name of only spaces falls through to the customer, whose phone stands in when there
  // is no name. An empty email leaves nothing to show.
  struct Case {
    json order;
    const char* name;
  } cases[] = {
      {{{"shipping_address", {{"full_name", "  Wanjiru Kamau "}}},
        {"customer", {{"first_name", "Amina"}}}},
       "Wanjiru Kamau"},
      {{{"shipping_address", {{"full_name", " "}}},
        {"customer", {{"first_name", "Amina"}, {"last_name", "Otieno"}}}},
       "Amina Otieno"},
      {{{"customer", {{"phone", "+254700000001"}}}}, "+254700000001"},
      {{{"customer", {{"email", ""}}}}, ""},
      {json::object(), ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(saleCustomerName(c.order), c.name) << c.order;
}

} // namespace
} // namespace vx::orders
