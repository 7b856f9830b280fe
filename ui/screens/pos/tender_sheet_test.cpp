// The payment sheet against the sandbox on the virtual clock: cash on the device, M-Pesa prompts
// (paid, failed, at the deadline, at once), the card QR, the buyer's PIN and promoter code, the
// kiosk, charges that stay with their cart (one order, never two), and the receipt printer.
#include "ui/core/kiosk/kiosk_store.h"
#include "ui/core/money/money.h"
#include "ui/core/storage/forced_offline.h"
#include "ui/core/storage/sync_storage.h"
#include "ui/core/sync/outbox.h"
#include "ui/printing/printer_store.h"
#include "ui/printing/printer_test_support.h"
#include "ui/printing/receipt/receipt_records.h"
#include "ui/screens/kiosk/kiosk_pin_modal.h"
#include "ui/screens/pos/pos_test_support.h"
#include "ui/screens/pos/tender_sheet.h"

namespace vx::pos {
namespace {

using namespace testing;
using PaymentOutcome = sb::PaymentOutcome;

class TenderTill : public PosFixture {
protected:
  // White cotton shirt 1,250 less 16: due 1,234; M-Pesa 1,253 (fee 19); card 1,270 (fee 36).
  void ringUp() {
    h.scan(productBarcode(30));
    h.byLabel("DISCOUNT (KES)").fill("16");
  }
  void start() {
    signIn();
    openTill();
    ringUp();
    charge();
  }
  void charge(const std::string& button = "CHARGE Ksh 1,234") {
    h.button(button).click();
    h.settle(); // the receipt templates, and the check of a charge the cart kept
  }
  bool sheetOpen() { return h.byTestId("tender-sheet").exists(); }
  std::string sheetText() { return h.byTestId("tender-sheet").text(); }
  void poll() {
    h.advance(TenderSheet::kPollMs);
    h.settle();
  }
  void sendPrompt(const std::string& phone = "0712 345 678") {
    h.button("M-Pesa").click();
    h.byPlaceholder("07XX XXX XXX").fill(phone);
    h.button("Send prompt · Ksh 1,253").click();
    h.settle();
  }
  int orders() { return sandbox.sandbox.counts().ordersCreated; }
  std::vector<sync::QueueEntry> queuedOrders() {
    std::vector<sync::QueueEntry> out;
    for (auto& e : sync::outboxSnapshot())
      if (e.table == "orders") out.push_back(e);
    return out;
  }
};

TEST_F(TenderTill, CashIsRecordedOnTheDeviceWithItsChange) {
  start();
  EXPECT_TRUE(has(sheetText(), "Charge"));
  EXPECT_TRUE(h.button("Select payment method").disabled());
  EXPECT_TRUE(has(h.button("M-Pesa").text(), "Ksh 1,253"));
  EXPECT_TRUE(has(h.button("Card").text(), "Ksh 1,270"));
  h.button("Cash").click();
  EXPECT_TRUE(has(h.button("Cash").text(), "Ksh 1,234"));
  EXPECT_EQ(h.byLabel("Cash received").attr("placeholder"), "1234") << "the due amount as hint";
  for (const char* chip : {"1,250", "1,300", "1,500"})
    EXPECT_TRUE(h.button(chip).exists()) << chip;

  auto confirm = h.button("Confirm cash · Ksh 1,234");
  for (const char* key : {"1", "0", "0", "0"})
    h.button(key).click();
  EXPECT_EQ(h.byLabel("Cash received").value(), "1000");
  EXPECT_EQ(h.byTestId("cash-pill").text(), "Short Ksh 234");
  EXPECT_TRUE(confirm.disabled()) << "short";
  for (const char* key : {"5", "5", "5", "9"}) // the eighth character is refused
    h.button(key).click();
  EXPECT_EQ(h.byLabel("Cash received").value(), "1000555");
  h.button("Backspace").click();
  EXPECT_EQ(h.byLabel("Cash received").value(), "100055");
  h.sendEvent(h.button("Backspace").node(), "longpress"); // held: clears
  EXPECT_EQ(h.byLabel("Cash received").value(), "");
  h.button("Exact").click();
  EXPECT_EQ(h.byLabel("Cash received").value(), "1234");
  EXPECT_EQ(h.byTestId("cash-pill").text(), "Change Ksh 0");
  h.button("1,300").click();
  EXPECT_EQ(h.byTestId("cash-pill").text(), "Change Ksh 66");
  EXPECT_FALSE(confirm.disabled());

  // Online or not, a cash sale is built on the device; offline it waits in the queue.
  storage::setForcedOffline(true);
  h.idle();
  confirm.click();
  // Durable before the success view shows: a queued "OFF-" upsert of orders, and the row.
  auto queued = queuedOrders();
  ASSERT_EQ(queued.size(), 1u);
  EXPECT_EQ(queued[0].op, "upsert");
  const std::string number = queued[0].row.value("order_number", "");
  EXPECT_EQ(number.substr(0, 4), "OFF-");
  EXPECT_EQ(queued[0].row["payment"]["method"], "cash");
  EXPECT_EQ(queued[0].row["total"], 1234);
  EXPECT_EQ(queued[0].row["discount"], 16);
  const std::string text = sheetText();
  EXPECT_TRUE(has(text, "Ksh 1,234")) << text;
  EXPECT_TRUE(has(text, "Sale " + number));
  EXPECT_TRUE(has(text, "CHANGE Ksh 66"));
  EXPECT_TRUE(has(text, "Saved on this device - it will sync and get its KRA eTIMS receipt when "
                        "you're back online."));
  EXPECT_TRUE(h.button("Copy receipt link").exists());
  EXPECT_EQ(storage::storage().get(kLastMethodKey), "cash");

  // Back online it syncs: the backend's number replaces the device's.
  storage::setForcedOffline(false);
  for (int i = 0; i < 10 && sync::outboxSize() > 0; ++i)
    h.settle();
  EXPECT_EQ(orders(), 1);
  EXPECT_TRUE(has(sheetText(), "Syncing now - KRA eTIMS receipt is generated automatically."));
  EXPECT_FALSE(has(sheetText(), "Sale OFF-")) << sheetText();

  h.button("New sale").click();
  EXPECT_FALSE(sheetOpen());
  EXPECT_FALSE(h.byTestId("cart").exists()) << "the cart is cleared";
  // The next sheet opens on the remembered tender.
  h.scan(productBarcode(1));
  charge("CHARGE Ksh 185");
  EXPECT_EQ(h.button("Cash").attr("aria-pressed"), "true");
}

// Sales whose figures are exact halves of a cent or of a shilling, where rounding halves up (the
// till's decimal shillings) and to the even cent (toCents) part: the cart, the payment sheet, the
// success view and the receipt record show the same figures, the till's.
TEST_F(TenderTill, EveryFigureOfASaleAgreesWhereTheTwoRoundingsPart) {
  struct Case {
    int product;
    int count;
    const char* percent; // typed into the discount, "" for none
    double half;         // the figure that is an exact half: of a cent, or of a whole shilling
    bool ofCent;
    double discount; // halves up; to the even cent it would be one cent less
    double total;
    double mpesa; // total + the M-Pesa fee in whole shillings, halves up
    double card;  // total + the card fee at 2.9 %
    const char* discountText;
    const char* totalText;
    const char* mpesaText;
    const char* cardText;
  };
  const Case cases[] = {
      // 185 × 12.5 % = 23.125: 23.13, not 23.12.
      {1, 1, "12.5", 23.125, true, 23.13, 161.87, 163.87, 166.87, "Ksh 23.13", "Ksh 161.87",
       "Ksh 163.87", "Ksh 166.87"},
      // M-Pesa fee 300 × 1.5 % = 4.5: 5, not 4.
      {11, 5, "", 4.5, false, 0, 300, 305, 309, "", "Ksh 300", "Ksh 305", "Ksh 309"},
      // M-Pesa fee 1,500 × 1.5 % = 22.5: 23, not 22.
      {13, 10, "", 22.5, false, 0, 1500, 1523, 1544, "", "Ksh 1,500", "Ksh 1,523", "Ksh 1,544"},
  };
  signIn();
  openTill();
  storage::setForcedOffline(true); // the sale stays on the device, as recorded
  h.idle();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.totalText);
    // The table is about amounts where the roundings part.
    if (c.ofCent)
      EXPECT_EQ(money::toCents(money::roundShillings(c.half)), money::toCents(c.half) + 1);
    else
      EXPECT_EQ(money::roundWholeShillings(c.half), std::nearbyint(c.half) + 1);
    for (int i = 0; i < c.count; ++i)
      h.scan(productBarcode(c.product));
    if (*c.percent) {
      if (!h.byLabel("DISCOUNT (%)").exists()) h.button("%").click();
      h.byLabel("DISCOUNT (%)").fill(c.percent);
      EXPECT_TRUE(has(cartText(), std::string("− ") + c.discountText)) << cartText();
    }
    EXPECT_TRUE(has(cartText(), std::string("Total ") + c.totalText)) << cartText();
    EXPECT_TRUE(has(cartText(), std::string("M-Pesa · incl. 1.5% fee ") + c.mpesaText))
        << cartText();
    EXPECT_TRUE(has(cartText(), std::string("Card · incl. 2.9% fee ") + c.cardText)) << cartText();

    charge(std::string("CHARGE ") + c.totalText);
    EXPECT_TRUE(has(h.button("M-Pesa").text(), c.mpesaText)) << h.button("M-Pesa").text();
    EXPECT_TRUE(has(h.button("Card").text(), c.cardText)) << h.button("Card").text();
    h.button("Cash").click();
    EXPECT_TRUE(has(h.button("Cash").text(), c.totalText)) << h.button("Cash").text();
    h.button("Exact").click();
    h.button(std::string("Confirm cash · ") + c.totalText).click();
    h.settle();
    EXPECT_TRUE(has(sheetText(), c.totalText)) << sheetText();
    EXPECT_TRUE(has(sheetText(), "Sale OFF-")) << sheetText();

    // The receipt prints from the device's row of the sale.
    const json row = queuedOrders().back().row;
    const printing::ReceiptOrder receipt = printing::receiptOrderFromJson(row);
    EXPECT_EQ(receipt.discount, c.discount);
    EXPECT_EQ(receipt.total, c.total);
    EXPECT_EQ(receipt.subtotal, money::roundShillings(c.total + c.discount));
    ASSERT_EQ(receipt.items.size(), 1u);
    EXPECT_EQ(receipt.items[0].quantity, c.count);
    EXPECT_EQ(receipt.subtotal, receipt.items[0].price * receipt.items[0].quantity);
    h.button("New sale").click();
  }
}

// A cashier at the keyboard: the sheet opens on the first method, choosing cash puts the caret in
// the amount, Enter with too little does nothing, Enter with enough records the sale; the next
// sheet opens on the amount.
TEST_F(TenderTill, CashIsTakenFromTheKeyboard) {
  start();
  auto focused = [&] {
    auto focus = h.view().effectsOfKind("focus");
    return focus.empty() ? std::string() : focus.back().value("selector", "");
  };
  EXPECT_EQ(focused(), ".pos-tender-method") << "no tender remembered: the first method";
  h.button("Cash").click();
  EXPECT_EQ(focused(), "#pos-cash-tendered");
  auto field = h.byLabel("Cash received");
  field.fill("1000");
  field.press("Enter");
  EXPECT_EQ(h.byTestId("cash-pill").text(), "Short Ksh 234");
  EXPECT_FALSE(h.button("New sale").exists()) << "short: Enter records nothing";
  EXPECT_TRUE(queuedOrders().empty());
  field.fill("1300");
  field.press("Enter");
  h.settle();
  EXPECT_TRUE(has(sheetText(), "CHANGE Ksh 66")) << sheetText();
  h.button("New sale").click();

  h.scan(productBarcode(1));
  const auto before = h.view().effectsOfKind("focus").size();
  charge("CHARGE Ksh 185");
  EXPECT_GT(h.view().effectsOfKind("focus").size(), before);
  EXPECT_EQ(focused(), "#pos-cash-tendered") << "opened on the remembered cash";
}

TEST_F(TenderTill, AnMpesaPromptPaidOnTheThirdPoll) {
  sandbox.sandbox.setMpesaOutcome(PaymentOutcome::paidAfterPolls(3));
  start();
  h.button("M-Pesa").click();
  EXPECT_TRUE(has(sheetText(), "M-Pesa fee (1.5%) Ksh 19"));
  EXPECT_TRUE(has(sheetText(), "Customer pays Ksh 1,253"));
  auto send = h.button("Send prompt · Ksh 1,253");
  EXPECT_TRUE(send.disabled()) << "no phone yet";
  h.byPlaceholder("07XX XXX XXX").fill("0712 34");
  EXPECT_TRUE(send.disabled()) << "too short";
  sendPrompt();
  EXPECT_TRUE(has(sheetText(), "Prompt sent to 0712 345 678"));
  EXPECT_TRUE(has(sheetText(), "Ask the customer to enter their M-Pesa PIN."));
  EXPECT_EQ(h.byTestId("prompt-countdown").text(), "Waiting 2:00");
  h.advance(1000);
  EXPECT_EQ(h.byTestId("prompt-countdown").text(), "Waiting 1:59");
  h.advance(1500);
  h.settle();
  poll();
  EXPECT_TRUE(has(sheetText(), "Prompt sent to")) << "two polls, still pending";
  poll();
  const std::string text = sheetText();
  EXPECT_TRUE(has(text, "Paid via M-Pesa - KRA eTIMS receipt is generated automatically.")) << text;
  EXPECT_TRUE(has(text, "M-Pesa S"));
  EXPECT_TRUE(has(text, "Ksh 1,253"));
  EXPECT_EQ(orders(), 1);
  EXPECT_TRUE(queuedOrders().empty()) << "the backend has the sale";
  EXPECT_EQ(storage::storage().get(kLastMethodKey), "mpesa");
  h.button("New sale").click();
  EXPECT_FALSE(h.byTestId("cart").exists());
}

TEST_F(TenderTill, AFailedPromptIsSentAgainToTheSameOrder) {
  sandbox.sandbox.setMpesaOutcome(PaymentOutcome::failedAfterPolls(1, "Insufficient funds"));
  start();
  sendPrompt();
  poll();
  EXPECT_TRUE(has(sheetText(), "Not confirmed Insufficient funds")) << sheetText();
  sandbox.sandbox.setMpesaOutcome(PaymentOutcome::paidAfterPolls(1));
  h.button("Send again").click();
  h.settle();
  EXPECT_TRUE(has(sheetText(), "Prompt sent to"));
  poll();
  EXPECT_TRUE(h.byTestId("tender-success").exists());
  EXPECT_EQ(orders(), 1) << "prompted again, not created again";

  // Cancelled at the till, then back to the methods: the order is kept for the next send.
  h.button("New sale").click();
  ringUp();
  sandbox.sandbox.setMpesaOutcome(PaymentOutcome::pending());
  charge();
  sendPrompt();
  h.button("Cancel").click();
  EXPECT_TRUE(has(sheetText(), "Not confirmed Prompt cancelled at the till."));
  h.button("Back to payment methods").click();
  sendPrompt();
  EXPECT_TRUE(has(sheetText(), "Prompt sent to"));
  EXPECT_EQ(orders(), 2);
}

TEST_F(TenderTill, AtTheDeadlineOneLastCheckDecides) {
  // 47 polls up to 117.5 s, then the 48th at 120 s is the last check.
  sandbox.sandbox.setMpesaOutcome(PaymentOutcome::paidAfterPolls(48));
  start();
  sendPrompt();
  for (int i = 0; i < 47; ++i)
    poll();
  EXPECT_EQ(h.byTestId("prompt-countdown").text(), "Waiting 0:03");
  // The last check takes a moment to answer: meanwhile the countdown says what is happening.
  sandbox.sandbox.addLatency("GET /sellers/me/pos/orders/*", std::chrono::milliseconds(300));
  h.advance(TenderSheet::kPollMs);
  EXPECT_EQ(h.byTestId("prompt-countdown").text(), "Checking one last time\u2026");
  h.settle();
  EXPECT_TRUE(h.byTestId("tender-success").exists()) << sheetText();
  sandbox.sandbox.clearFaults();

  // Never answered: the wait ends with its message, and the sheet stays usable.
  h.button("New sale").click();
  ringUp();
  sandbox.sandbox.setMpesaOutcome(PaymentOutcome::pending());
  charge();
  sendPrompt();
  for (int i = 0; i < 48; ++i)
    poll();
  EXPECT_TRUE(has(sheetText(), "Not confirmed No confirmation received. The customer may have "
                               "missed the prompt - send it again."));
  EXPECT_FALSE(h.button("Send again").disabled());
}

TEST_F(TenderTill, APromptPaidAtOnceNeedsNoPolling) {
  sandbox.sandbox.setMpesaOutcome(PaymentOutcome::paidAtOnce());
  start();
  sendPrompt();
  EXPECT_TRUE(h.byTestId("tender-success").exists()) << sheetText();
  EXPECT_FALSE(has(sheetText(), "Prompt sent to"));
  EXPECT_TRUE(has(sheetText(), "M-Pesa S"));
}

TEST_F(TenderTill, ACardIsPaidByScanningTheQr) {
  sandbox.sandbox.setCardOutcome(PaymentOutcome::paidAfterPolls(1));
  start();
  h.button("Card").click();
  EXPECT_TRUE(has(sheetText(), "Card fee (2.9%) Ksh 36"));
  h.button("Generate QR · Ksh 1,270").click();
  h.settle();
  EXPECT_TRUE(has(sheetText(), "Scan to pay by card"));
  EXPECT_TRUE(has(sheetText(), "Ask the customer to scan this code and pay Ksh 1,270. Powered by "
                               "Paystack."));
  const auto& qr = h.byTestId("card-qr").node();
  ASSERT_EQ(qr.children().size(), 1u);
  EXPECT_EQ(qr.children()[0].kind(), html::Node::Kind::Trusted);
  EXPECT_TRUE(has(qr.children()[0].textValue(), "<svg")) << "drawn, not the URL";
  EXPECT_TRUE(has(qr.children()[0].textValue(), "220"));
  h.button("Share payment link").click();
  h.idle();
  auto copies = h.view().effectsOfKind("copy");
  ASSERT_FALSE(copies.empty());
  EXPECT_TRUE(has(copies.back().dump(), "https://checkout.sandbox.invalid/pay/"));
  EXPECT_TRUE(h.button("Link copied").exists());
  poll();
  EXPECT_TRUE(h.byTestId("tender-success").exists());
  EXPECT_TRUE(has(sheetText(), "Ksh 1,270"));
  EXPECT_EQ(storage::storage().get(kLastMethodKey), "card");
  h.button("New sale").click();

  // Without card payouts the sheet sends the merchant to set them up.
  json seller = run.store().state().seller;
  seller["split_payments"] = false;
  run.store().setSeller(seller);
  ringUp();
  charge();
  EXPECT_EQ(h.button("Card").attr("aria-pressed"), "true") << "the remembered tender";
  EXPECT_TRUE(has(sheetText(), "Card payments unlock once payouts are set up."));
  EXPECT_FALSE(h.byText("Generate QR", false).exists());
  h.button("Set up payouts").click();
  h.idle();
  EXPECT_FALSE(sheetOpen());
  EXPECT_EQ(h.currentPath(), "/settings/payments/payout");
}

TEST_F(TenderTill, BuyerPinAndPromoterCodeRules) {
  start();
  h.button("Cash").click();
  h.button("Exact").click();
  h.byLabel("Business sale (B2B)").check();
  h.byLabel("Buyer KRA PIN").type("P05123456X");
  EXPECT_TRUE(has(sheetText(), "P or A + 9 digits + a letter, e.g. P051234567X"));
  EXPECT_TRUE(h.button("Confirm cash · Ksh 1,234").disabled());
  h.button("M-Pesa").click();
  h.byPlaceholder("07XX XXX XXX").fill("0712345678");
  EXPECT_TRUE(h.button("Send prompt · Ksh 1,253").disabled());
  h.button("Card").click();
  EXPECT_TRUE(h.button("Generate QR · Ksh 1,270").disabled());

  h.byLabel("Buyer KRA PIN").fill("p051234567x");
  EXPECT_EQ(h.byLabel("Buyer KRA PIN").value(), "P051234567X");
  EXPECT_FALSE(h.button("Generate QR · Ksh 1,270").disabled());
  h.button("Cash").click();
  h.button("Exact").click();

  // Offline: refused with its reason, and nothing is recorded.
  storage::setForcedOffline(true);
  h.idle();
  EXPECT_TRUE(has(sheetText(), "B2B sales need a live connection for KRA buyer-PIN validation."));
  h.button("Confirm cash · Ksh 1,234").click();
  EXPECT_TRUE(has(sheetText(), "Business (B2B) sales with a KRA PIN need a live connection for "
                               "eTIMS buyer validation. Reconnect and try again."));
  h.byLabel("Business sale (B2B)").check(false);
  h.byLabel("Promoter code").check();
  h.byLabel("Promoter's code").type("agent7");
  h.button("Confirm cash · Ksh 1,234").click();
  EXPECT_TRUE(has(sheetText(), "Sales with a promoter code need a live connection so the "
                               "commission is recorded. Reconnect, or remove the code."));
  EXPECT_TRUE(queuedOrders().empty());

  // Online with the PIN: the backend records the sale at once.
  storage::setForcedOffline(false);
  h.byLabel("Promoter code").check(false);
  h.byLabel("Business sale (B2B)").check();
  h.idle();
  h.button("Confirm cash · Ksh 1,234").click();
  h.settle();
  const std::string text = sheetText();
  EXPECT_TRUE(h.byTestId("tender-success").exists()) << text;
  EXPECT_FALSE(has(text, "Sale OFF-")) << "the backend's number";
  EXPECT_TRUE(h.button("Copy receipt link").exists());
  EXPECT_TRUE(queuedOrders().empty());
  EXPECT_EQ(orders(), 1);
}

TEST_F(TenderTill, UnpaidChargesStayWithTheirCartAndAreNeverTakenTwice) {
  // Closed while the prompt waits: checked, not paid, kept with the cart.
  sandbox.sandbox.setMpesaOutcome(PaymentOutcome::pending());
  start();
  sendPrompt();
  EXPECT_EQ(orders(), 1);
  h.button("Close").click();
  h.settle();
  EXPECT_FALSE(sheetOpen());
  EXPECT_TRUE(h.byTestId("cart").exists()) << "the cart is as it was";
  // The same cart again: the same order is prompted again.
  charge();
  sendPrompt();
  EXPECT_TRUE(has(sheetText(), "Prompt sent to"));
  EXPECT_EQ(orders(), 1);
  h.button("Close").click();
  h.settle();
  // A changed cart is another sale.
  h.scan(productBarcode(1));
  charge("CHARGE Ksh 1,419");
  h.button("M-Pesa").click();
  h.byPlaceholder("07XX XXX XXX").fill("0712345678");
  h.button("Send prompt · Ksh 1,440").click();
  h.settle();
  EXPECT_EQ(orders(), 2);
  h.button("Close").click();
  h.settle();
  h.button("Clear").click();

  // Closed just as the customer paid: the close's check completes the sale.
  sandbox.sandbox.setMpesaOutcome(PaymentOutcome::paidAfterPolls(2));
  ringUp();
  charge();
  sendPrompt();
  poll();
  h.button("Close").click();
  h.settle();
  EXPECT_TRUE(h.byTestId("tender-success").exists()) << h.visibleText();
  h.button("New sale").click();
  EXPECT_FALSE(h.byTestId("cart").exists());
  EXPECT_EQ(orders(), 3);

  // Cash for a cart whose prompt was in fact paid: that sale, recorded once.
  ringUp();
  charge();
  sendPrompt();
  poll();
  h.button("Cancel").click();
  h.button("Back to payment methods").click();
  h.button("Cash").click();
  h.button("Exact").click();
  h.button("Confirm cash · Ksh 1,234").click();
  h.settle();
  EXPECT_TRUE(h.byTestId("tender-success").exists());
  EXPECT_TRUE(has(sheetText(), "M-Pesa S")) << "paid by M-Pesa after all";
  EXPECT_TRUE(queuedOrders().empty()) << "no cash sale besides it";
  EXPECT_EQ(orders(), 4);
}

class KioskTender : public TenderTill {
protected:
  void startKiosk() {
    h.button("Kiosk").click();
    for (int round = 0; round < 2; ++round) {
      for (char d : std::string("2468"))
        h.button(std::string(1, d)).click();
      h.advance(kiosk::KioskPinModal::kSubmitDelayMs);
      h.settle();
    }
    ASSERT_TRUE(kiosk::useKioskStore().state().active);
  }
};

TEST_F(KioskTender, TheKioskTakesMpesaOnItsKeypadAndFinishesByItself) {
  sandbox.sandbox.setMpesaOutcome(PaymentOutcome::paidAtOnce());
  storage::storage().set(kLastMethodKey, "cash");
  signIn();
  openTill();
  startKiosk();
  h.scan(productBarcode(1));
  charge("PAY Ksh 185");
  EXPECT_TRUE(has(sheetText(), "Pay"));
  EXPECT_FALSE(h.button("Cash").exists()) << "no cash at a kiosk";
  EXPECT_FALSE(h.byText("Select payment method").exists()) << "no confirm button";
  h.button("M-Pesa").click();
  EXPECT_TRUE(has(sheetText(), "YOUR M-PESA PHONE"));
  EXPECT_TRUE(has(sheetText(), "Enter your M-Pesa number, then confirm the prompt on your phone."));
  for (char d : std::string("07123456789")) // eleven digits: ten are kept
    h.button(std::string(1, d)).click();
  EXPECT_EQ(h.byTestId("kiosk-phone").text(), "0712 345 678");
  h.button("Send prompt · Ksh 188").click();
  h.settle();
  EXPECT_TRUE(h.byTestId("tender-success").exists()) << sheetText();
  EXPECT_TRUE(h.button("Done").exists());
  EXPECT_TRUE(has(sheetText(), "Next customer in a few seconds\u2026"));
  EXPECT_FALSE(h.button("Copy receipt link").exists());

  // 8 s after the success view; a receipt printed meanwhile starts the 8 s again.
  h.advance(5000);
  h.button("Print receipt").click();
  h.idle();
  h.advance(TenderSheet::kKioskDoneMs - 1);
  EXPECT_TRUE(sheetOpen());
  h.advance(1);
  EXPECT_FALSE(sheetOpen());
  EXPECT_FALSE(h.byTestId("cart").exists()) << "the kiosk starts over";

  // Offline the kiosk takes no payment at all.
  h.scan(productBarcode(1));
  storage::setForcedOffline(true);
  charge("PAY Ksh 185");
  EXPECT_TRUE(has(sheetText(), "Payments are unavailable right now \u2014 please call a staff "
                               "member."));
  EXPECT_FALSE(h.button("M-Pesa").exists());
  storage::setForcedOffline(false);
}

// A customer waiting for the prompt on their phone is not "left alone": the idle reset waits.
TEST_F(KioskTender, AWaitingPromptKeepsTheKioskFromStartingOver) {
  sandbox.sandbox.setMpesaOutcome(PaymentOutcome::pending());
  signIn();
  openTill();
  startKiosk();
  h.scan(productBarcode(1));
  charge("PAY Ksh 185");
  h.button("M-Pesa").click();
  for (char d : std::string("0712345678"))
    h.button(std::string(1, d)).click();
  h.button("Send prompt · Ksh 188").click();
  h.settle();
  ASSERT_TRUE(has(sheetText(), "Prompt sent to")) << sheetText();
  for (ui::Millis waited = 0; waited < PosScreen::kIdleResetMs + 10000;
       waited += TenderSheet::kPollMs) {
    h.advance(TenderSheet::kPollMs);
    h.settle();
  }
  EXPECT_TRUE(sheetOpen()) << "the prompt is still waiting";
  EXPECT_TRUE(has(sheetText(), "Prompt sent to")) << sheetText();
  EXPECT_TRUE(h.byTestId("cart").exists()) << "the cart is kept";
}

class PrintingTill : public TenderTill {
protected:
  void usePrinter(int port) {
    host.install(h);
    printer::usePrinterStore().update([port](printer::PrinterConfig& c) {
      c.enabled = true;
      c.host = "127.0.0.1";
      c.port = port;
      c.autoPrintOnSale = true;
      c.openDrawerOnCash = true;
    });
  }
  void cashSale() {
    start();
    h.button("Cash").click();
    h.button("Exact").click();
    h.button("Confirm cash · Ksh 1,234").click();
    h.settle();
  }
  int printCalls() {
    int n = 0;
    for (const auto& call : host.calls())
      n += call.name == "print_escpos";
    return n;
  }
  printer::testing::FakeHost host;
};

TEST_F(PrintingTill, ACashSalePrintsOnceAndOpensTheDrawer) {
  printer::testing::LoopbackPrinter printerAt(1);
  usePrinter(printerAt.port());
  cashSale();
  auto jobs = printerAt.jobs();
  ASSERT_EQ(jobs.size(), 1u);
  const printer::testing::Bytes kick = {27, 112, 0};
  EXPECT_TRUE(printer::testing::contains(jobs[0], kick)) << "the drawer kick";
  h.settle();
  EXPECT_TRUE(h.button("Printed").exists()) << sheetText();
  EXPECT_EQ(printCalls(), 1) << "automatically once";
  EXPECT_TRUE(h.view().effectsOfKind("print").empty()) << "no dialog";
}

TEST_F(PrintingTill, AnUnreachablePrinterFallsBackToThePrintDialog) {
  const int port = printer::testing::closedLoopbackPort();
  usePrinter(port);
  cashSale();
  h.settle();
  EXPECT_TRUE(has(sheetText(), "Could not reach printer (127.0.0.1"));
  EXPECT_TRUE(has(sheetText(), "). Opened print dialog instead."));
  auto prints = h.view().effectsOfKind("print");
  ASSERT_EQ(prints.size(), 1u);
  EXPECT_TRUE(has(prints[0].dump(), "Receipt OFF-"));
  EXPECT_TRUE(h.button("Print receipt").exists());
}

} // namespace
} // namespace vx::pos
