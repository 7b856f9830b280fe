/*
 * Exercises point of sale payments, counter sales and vouchers through the sandbox's HTTP
 * interface, and decidePayment directly. Each HTTP test signs in on its own Harness, sets the
 * payer's outcome where it matters, starts a checkout and then polls or advances the clock. The
 * outcome has to be set before the checkout or retry, because the attempt copies it at that
 * moment. The expected totals all build on the shared cart's subtotal of 1490.
 */
#include "sandbox/payments.h"
#include "sandbox/sandbox_test_support.h"

#include <gmock/gmock.h>

namespace vx::sandbox {
namespace {

using testing::bodyOf;
using testing::Harness;
using testing::json;
using ::testing::StartsWith;

// Tea (320) twice and a black T-shirt in M (850): a subtotal of 1490.
json cart() {
  // The price of 1 is there to be ignored; the first test checks that the order line carries the
  // catalogue's 320.
  return {{{"product_id", demo::productId(5)}, {"quantity", 2}, {"price", 1}},
          {{"product_id", demo::productId(34)},
           {"variant_id", demo::variantId(34, 2)},
           {"variant_name", "M / Black"},
           {"quantity", 1}}};
}

// Not a passive read: each call counts as one poll and can settle the payment.
std::string status(Harness& h, const std::string& token, const std::string& orderId) {
  return bodyOf(h.get("/sellers/me/pos/orders/" + orderId + "/payment-status", token))["status"];
}

// Follows one M-Pesa order from prompt to paid to tax sync. The checkout itself is not a poll, so
// the answer and the first two status calls are pending and the third is paid.
TEST(MpesaPrompt, BecomesPaidOnTheConfiguredPollAndGetsItsTaxReceiptLater) {
  Harness h;
  std::string token = h.signIn();
  h.sandbox.setMpesaOutcome(PaymentOutcome::paidAfterPolls(3));
  auto r = h.post("/sellers/me/pos/checkout",
                  {{"phone", "0712 345 678"},
                   {"items", cart()},
                   {"discount_type", "percentage"},
                   {"discount_value", 10},
                   {"location_id", demo::locationId(2)}},
                  token);
  ASSERT_EQ(r->status, 200) << r->body;
  json answer = bodyOf(r);
  EXPECT_EQ(answer["status"], "pending");
  // 1490 less 10 % is 1341; the 1.5 % M-Pesa fee passed to the buyer is 20 shillings.
  EXPECT_EQ(answer["amount"], 1361);
  std::string orderId = answer["order_id"];
  EXPECT_THAT(answer["order_number"].get<std::string>(), StartsWith("#"));
  EXPECT_EQ(h.sandbox.counts().ordersCreated, 1);

  EXPECT_EQ(status(h, token, orderId), "pending");
  EXPECT_EQ(status(h, token, orderId), "pending");
  json paid = bodyOf(h.get("/sellers/me/pos/orders/" + orderId + "/payment-status", token));
  EXPECT_EQ(paid["status"], "paid");
  EXPECT_THAT(paid["mpesa_receipt"].get<std::string>(), ::testing::MatchesRegex("S[A-Z0-9]{9}"));
  // Settling must not change the amount the buyer was asked for.
  EXPECT_EQ(paid["amount"], 1361);

  json order = bodyOf(h.get("/orders/" + orderId, token))["order"];
  EXPECT_EQ(order["payment"]["method"], "mpesa");
  // Stored in the normalised form, not as typed.
  EXPECT_EQ(order["payment"]["phone"], "254712345678");
  EXPECT_EQ(order["location_name"], "Westlands Kiosk");
  EXPECT_EQ(order["subtotal"], 1490);
  EXPECT_EQ(order["items"][0]["price"], 320) << "the catalogue's price, not the till's";
  EXPECT_EQ(order["etims_sync_status"], "pending");

  // Payment only marks the tax sync as pending; it is expected to finish through due work after
  // the clock has moved on.
  h.clock.advance(5000);
  h.sandbox.runDueWork();
  order = bodyOf(h.get("/orders/" + orderId, token))["order"];
  EXPECT_EQ(order["etims_sync_status"], "synced");
  EXPECT_TRUE(order["etims_invoice_number"].is_string());
  EXPECT_EQ(h.sandbox.counts().ordersCreated, 1);
}

// A failed payment keeps its order, and the retry pays that same order. The outcome is changed
// before the retry because the new attempt takes whatever is set at that time.
TEST(MpesaPrompt, FailsWithItsReasonThenTheSameOrderIsPromptedAgain) {
  Harness h;
  std::string token = h.signIn();
  h.sandbox.setMpesaOutcome(PaymentOutcome::failedAfterPolls(1, "Request cancelled by user"));
  json answer = bodyOf(
      h.post("/sellers/me/pos/checkout", {{"phone", "+254712345678"}, {"items", cart()}}, token));
  std::string orderId = answer["order_id"];
  json failed = bodyOf(h.get("/sellers/me/pos/orders/" + orderId + "/payment-status", token));
  EXPECT_EQ(failed["status"], "failed");
  EXPECT_EQ(failed["failure_reason"], "Request cancelled by user");

  h.sandbox.setMpesaOutcome(PaymentOutcome::paidAtOnce());
  auto retried =
      h.post("/sellers/me/pos/orders/" + orderId + "/retry-stk", {{"phone", "0712345678"}}, token);
  ASSERT_EQ(retried->status, 200) << retried->body;
  // An outcome due at once settles inside the retry request, so no status call is needed.
  EXPECT_EQ(bodyOf(retried)["status"], "paid");
  EXPECT_EQ(bodyOf(retried)["order_id"], orderId);
  EXPECT_EQ(h.sandbox.counts().ordersCreated, 1) << "one order";
  EXPECT_EQ(
      h.post("/sellers/me/pos/orders/" + orderId + "/retry-stk", json::object(), token)->status,
      409);
}

// Two orders are open together with different outcomes. Setting the second outcome does not
// disturb the first order, since each attempt holds its own copy.
TEST(MpesaPrompt, TimeAndPendingOutcomesFollowTheSandboxClock) {
  Harness h;
  std::string token = h.signIn();
  h.sandbox.setMpesaOutcome(PaymentOutcome::paidAfterMs(4000));
  std::string timed = bodyOf(h.post(
      "/sellers/me/pos/checkout", {{"phone", "0712345678"}, {"items", cart()}}, token))["order_id"];
  h.sandbox.setMpesaOutcome(PaymentOutcome::pending());
  std::string stuck = bodyOf(h.post(
      "/sellers/me/pos/checkout", {{"phone", "0712345678"}, {"items", cart()}}, token))["order_id"];
  EXPECT_EQ(status(h, token, timed), "pending");
  // Exactly the configured delay: an attempt is due when the elapsed time equals the threshold,
  // not just when it exceeds it.
  h.clock.advance(4000);
  EXPECT_EQ(status(h, token, timed), "paid");
  // Polling alone never ends a pending outcome.
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(status(h, token, stuck), "pending");
}

// A card checkout needs no phone number. Its outcome is due after one poll, so the checkout
// answers pending and the first status call answers paid.
TEST(CardCheckout, AnswersAnHttpsScanUrlAndSettlesOnTheCardOutcome) {
  Harness h;
  std::string token = h.signIn();
  h.sandbox.setCardOutcome(PaymentOutcome::paidAfterPolls(1));
  auto r = h.post("/sellers/me/pos/checkout", {{"method", "card"}, {"items", cart()}}, token);
  ASSERT_EQ(r->status, 200) << r->body;
  json answer = bodyOf(r);
  EXPECT_EQ(answer["status"], "pending");
  EXPECT_THAT(answer["authorization_url"].get<std::string>(), StartsWith("https://"));
  EXPECT_TRUE(answer["reference"].is_string());
  EXPECT_TRUE(answer["receipt_url"].is_string());
  // 2.9 % of 1490 is 43.21, which becomes 43 and makes the total 1533.
  EXPECT_EQ(answer["amount"], 1490 + 43) << "2.9 % card fee, whole shillings";
  EXPECT_EQ(status(h, token, answer["order_id"]), "paid");
}

TEST(CheckoutRefusals, BadPhonesCartsAndPinsGetClearErrors) {
  Harness h;
  std::string token = h.signIn();
  struct Case {
    const char* name;
    json body;
  };
  // Each body has one fault and is otherwise acceptable, so the refusal can be traced to it. The
  // landline has too few digits after its leading 0 is removed, and the PIN has eight digits where
  // nine are required.
  const Case cases[] = {
      {"no phone", {{"items", cart()}}},
      {"landline", {{"phone", "020 123456"}, {"items", cart()}}},
      {"empty cart", {{"phone", "0712345678"}, {"items", json::array()}}},
      {"draft product",
       {{"phone", "0712345678"},
        {"items", {{{"product_id", demo::productId(38)}, {"quantity", 1}}}}}},
      {"variant missing",
       {{"phone", "0712345678"},
        {"items", {{{"product_id", demo::productId(34)}, {"quantity", 1}}}}}},
      {"half unit",
       {{"phone", "0712345678"},
        {"items", {{{"product_id", demo::productId(1)}, {"quantity", 0.5}}}}}},
      {"buyer PIN", {{"phone", "0712345678"}, {"items", cart()}, {"tax_id", "P05123456X"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto r = h.post("/sellers/me/pos/checkout", c.body, token);
    EXPECT_EQ(r->status, 400);
    EXPECT_FALSE(bodyOf(r)["error"].get<std::string>().empty());
  }
  // Every refusal must come before the order is written, so none may leave an order behind.
  EXPECT_EQ(h.sandbox.counts().ordersCreated, 0);
}

// A counter sale is paid from the start and charges no fee, so the total is 1490 less 90. The PIN
// is sent in lower case to show that it is stored in upper case.
TEST(CounterSale, RecordsAPaidOrderWithTheBuyersPin) {
  Harness h;
  std::string token = h.signIn();
  auto r = h.post("/sellers/me/pos/sale",
                  {{"payment_method", "cash"},
                   {"items", cart()},
                   {"customer", {{"name", "Peter Mwangi"}, {"phone", "+254700000104"}}},
                   {"discount_type", "amount"},
                   {"discount_value", 90},
                   {"tax_id", "p051234567x"},
                   {"promoter_code", "AGENT7"},
                   {"location_id", demo::locationId(1)}},
                  token);
  ASSERT_EQ(r->status, 201) << r->body;
  json answer = bodyOf(r);
  // The 4 and the [89ab] are the two digits that newClientUuid sets itself; the rest are random.
  EXPECT_THAT(answer["client_uuid"].get<std::string>(),
              ::testing::MatchesRegex(
                  "[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}"));
  EXPECT_EQ(answer["total"], 1400);
  json order = answer["order"];
  EXPECT_EQ(order["tax_id"], "P051234567X");
  EXPECT_EQ(order["payment"]["status"], "paid");
  EXPECT_EQ(order["shipping_address"]["full_name"], "Peter Mwangi");
  EXPECT_EQ(order["etims_sync_status"], "pending");
  EXPECT_EQ(h.sandbox.counts().ordersCreated, 1);
  // The T-shirt variant lost one unit, and so did the branch row.
  json shirt = bodyOf(h.get("/products/" + demo::productId(34), token));
  EXPECT_EQ(shirt["variants"][1]["stock"], 10);
  EXPECT_EQ(shirt["stock"], 30);
}

// Covers a plain 10 % (149000 gives 14900), the cap (10 % of 900000 would be 90000 but 50000 is
// expected), a fixed sum, and refusals. An unusable code answers 400 and an unknown one 404.
TEST(Vouchers, ValidateAgainstTheSubtotalInCents) {
  Harness h;
  std::string token = h.signIn();
  struct Case {
    const char* code;
    int subtotal;
    int status;
    int discount;
  };
  const Case cases[] = {
      {"karibu10", 149000, 200, 14900}, {"KARIBU10", 900000, 200, 50000}, // capped at KES 500
      {"SAVE200", 150000, 200, 20000},  {"SAVE200", 50000, 400, 0},       // below the minimum
      {"OLDDEAL", 150000, 400, 0},      {"NOSUCH", 150000, 404, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.code) + " on " + std::to_string(c.subtotal));
    auto r = h.post("/sellers/me/pos/voucher/validate",
                    {{"code", c.code}, {"subtotal", c.subtotal}}, token);
    EXPECT_EQ(r->status, c.status) << r->body;
    if (c.status == 200)
      EXPECT_EQ(bodyOf(r)["discount"], c.discount);
    else
      EXPECT_TRUE(bodyOf(r)["error"].is_string());
  }

  // Used in a sale, the code counts one use.
  auto sale =
      h.post("/sellers/me/pos/sale",
             {{"items", cart()}, {"discount_type", "voucher"}, {"coupon_code", "KARIBU10"}}, token);
  ASSERT_EQ(sale->status, 201) << sale->body;
  // 10 % of 1490 is 149, leaving 1341 with no fee added.
  EXPECT_EQ(bodyOf(sale)["total"], 1341);
  auto vouchers = bodyOf(h.get("/vouchers?search=KARIBU", token))["vouchers"];
  // The same code was validated twice above, so a count of 1 also shows that validating does not
  // use it up.
  EXPECT_EQ(vouchers[0]["used_count"], 1);
}

// Calls decidePayment with hand-made attempts, so no server or clock is involved and the exact
// boundaries can be tested.
TEST(PaymentDecision, ThresholdsOfPollsAndTime) {
  PaymentAttempt a;
  a.startedMs = 1000;
  a.outcome = PaymentOutcome::paidAfterPolls(2);
  a.polls = 1;
  EXPECT_EQ(decidePayment(a, 1000), PaymentState::Pending);
  a.polls = 2;
  EXPECT_EQ(decidePayment(a, 1000), PaymentState::Paid);
  // Needs one poll and 500 ms. Two polls are already counted, so time decides: from a start of
  // 1000, 1499 is one millisecond short and 1500 is due.
  a.outcome = {PaymentOutcome::Kind::Failed, 1, 500, "x"};
  EXPECT_EQ(decidePayment(a, 1499), PaymentState::Pending) << "both thresholds must pass";
  EXPECT_EQ(decidePayment(a, 1500), PaymentState::Failed);
  a.outcome = PaymentOutcome::pending();
  a.polls = 1000;
  // A pending outcome is answered before the thresholds are looked at, so no number of polls or
  // amount of time ends it.
  EXPECT_EQ(decidePayment(a, 1 << 30), PaymentState::Pending);
}

} // namespace
} // namespace vx::sandbox
