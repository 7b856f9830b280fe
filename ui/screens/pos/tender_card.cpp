// The payment sheet's card tender: a QR of the hosted card checkout for this exact sale, polled
// until the backend reports it paid, declined or past its deadline.
#include "ui/core/api/api.h"
#include "ui/printing/documents/qr_code.h"
#include "ui/runtime/app.h"
#include "ui/screens/pos/cart_money.h"
#include "ui/screens/pos/catalogue.h"
#include "ui/screens/pos/tender_sheet.h"

namespace vx::pos {

using namespace html;
using nlohmann::json;

namespace {
constexpr int kQrSizePx = 220;
} // namespace

// Takes the QR away and stops the polling. An empty error clears the message, as when the user
// cancels. A pending charge of another method is left alone even when declined is true.
void TenderSheet::dropCard(std::string error, bool declined) {
  pollScope_.cancel();
  cardShown_ = false;
  // Only a declined charge is over; one merely left unanswered stays with the cart, so that a
  // cash sale recorded next checks it first and a new QR reuses its checkout.
  if (declined && pending_ && pending_->method == "card") setPending(std::nullopt);
  error_ = std::move(error);
}

ui::Task<void> TenderSheet::startCard() {
  if (busy() || pinInvalid() || !online() || !cardPaymentsReady(request_.seller)) co_return;
  error_.clear();
  // A card charge that already has a link is shown again instead of starting a second checkout for
  // the same sale.
  if (pending_ && pending_->method == "card" && !pending_->authorizationUrl.empty()) {
    showCard();
    co_return;
  }
  // Set before the wait so the button shows its spinner and is disabled meanwhile. Both outcomes
  // of the request must call finished, or the sheet would stay in this state.
  work_ = StartingCard{};
  json body = cardCheckoutBody(request_, extras());
  api::Response r = co_await api::posAPI::checkout(body);
  if (!r) {
    finished<StartingCard>();
    error_ = r.error().message("Could not start the card payment");
    co_return;
  }
  json answer = std::move(r->data);
  finished<StartingCard>();
  PendingCharge charge;
  charge.method = "card";
  charge.orderId = displayTextOf(answer, "order_id");
  charge.orderNumber = displayTextOf(answer, "order_number");
  charge.fingerprint = fingerprint_;
  // The amount the backend answers with wins over the one worked out here, so the text beside the
  // QR shows what will be charged.
  charge.amount = answerAmount(answer).value_or(cardAmount());
  charge.authorizationUrl = httpsLink(answer, "authorization_url");
  charge.reference = displayTextOf(answer, "reference");
  charge.receiptUrl = httpsLink(answer, "receipt_url");
  // Tested before the link, since a sale already paid needs no QR and may come without one. It
  // completes at once and no polling starts.
  if (displayTextOf(answer, "status") == "paid") {
    pending_ = charge;
    completePaid(answer);
    co_return;
  }
  // Nothing is stored when the link or the order id is missing, so the next try begins a new
  // checkout.
  if (charge.authorizationUrl.empty() || charge.orderId.empty()) {
    error_ = "Card checkout did not return a scan URL. Try again.";
    co_return;
  }
  // Stored before the QR is shown, because renderCardPending reads pending_ without a check.
  setPending(charge);
  showCard();
}

void TenderSheet::showCard() {
  cardShown_ = true;
  // Each showing starts a full deadline again, also for a reused checkout. Cancelling before the
  // spawn keeps a single poll running.
  deadline_ = ui::App::current().loop().now() + kCardDeadlineMs;
  pollScope_.cancel();
  pollScope_.spawn(pollPending());
}

ui::Task<void> TenderSheet::shareLink(std::string url) {
  // The desktop has no share sheet: the link goes to the clipboard.
  const bool ok = co_await ui::App::current().effects().copyText(std::move(url));
  if (!ok) co_return;
  copied_ = true;
  co_await ui::delay(kCopiedMs);
  copied_ = false;
}

// --- rendering

Node TenderSheet::renderCard() {
  const bool k = kiosk();
  // Missing payouts are reported before a missing connection, since going online would not help. A
  // kiosk gets only a note, without the button that leads into the settings.
  if (!cardPaymentsReady(request_.seller)) {
    if (k) {
      return p(cls("pos-tender-note"), "Card payments aren't available at this kiosk. Please pay "
                                       "with M-Pesa or call a staff member.");
    }
    return div(cls("column gap-sm pos-tender-note"),
               p("Card payments unlock once payouts are set up. Connect your M-Pesa or bank "
                 "account and every card sale settles straight to you - no card machine needed, "
                 "the customer just scans a QR."),
               button(cls("btn btn-secondary"), "Set up payouts", onClick([this] {
                        // The sheet closes without a result before the app moves to the payout
                        // page.
                        close(std::nullopt);
                        ui::App::current().router().push("/(app)/settings/payments/payout");
                      })));
  }
  if (!online()) {
    return p(cls("pos-tender-note"),
             "Card payments need a connection - the scan-to-pay checkout cannot start while the "
             "till is offline. Take cash or M-Pesa instead.");
  }
  const CartTotals t = request_.cart.totals();
  // The fee is worked out on the subtotal less the discount: 1,000 with 100 off is charged on 900.
  // A fee of zero leaves the whole breakdown out.
  const double fee = cardFeeFor(request_.seller, t.subtotal - t.discount);
  Node feeBox = nothing();
  if (fee > 0) {
    feeBox = div(cls("pos-tender-fees column gap-2xs"),
                 div(cls("row between"), div("Sale"), div(cls("num"), fmtMoney(due()))),
                 div(cls("row between"),
                     div("Card fee (" + ratePercentText(cardFeeRateFor(request_.seller)) + "%)"),
                     div(cls("num"), fmtMoney(fee))),
                 div(cls("row between semibold"), div("Customer pays"),
                     div(cls("num"), fmtMoney(cardAmount()))));
  }
  return div(cls("column gap-sm pos-tender-card"),
             p(k ? "Pay by card from your phone. Tap the button to get a QR code for this sale, "
                   "then scan it with your camera and pay."
                 : "Charge the buyer by card via Paystack. We generate a QR for this exact sale - "
                   "the customer scans it and pays on their phone."),
             std::move(feeBox),
             button(cls("btn btn-primary btn-lg btn-block"),
                    disabled(doing<StartingCard>() || pinInvalid() || checking()),
                    doing<StartingCard>() ? Node(span(cls("spinner spinner-white"))) : nothing(),
                    "Generate QR · " + fmtMoney(cardAmount()),
                    onClick([this] { spawn(startCard()); })));
}

// Call this only while a charge is pending; an empty pending_ would be dereferenced.
Node TenderSheet::renderCardPending() {
  const PendingCharge& charge = *pending_;
  Node qr = nothing();
  // When no QR can be made, the link itself is shown as text, so the customer can still reach the
  // checkout.
  if (auto svg = documents::qrSvg(charge.authorizationUrl, kQrSizePx))
    qr = div(cls("pos-tender-qr"), testId("card-qr"), trustedMarkup(*svg));
  else
    qr = p(cls("pos-tender-qr-url"), testId("card-qr"), charge.authorizationUrl);
  const std::string amount = fmtMoney(charge.amount);
  // Copied for the click handler, which runs after this render, when pending_ may have been
  // cleared.
  const std::string url = charge.authorizationUrl;
  // Cancelling passes false for declined, so the charge stays pending. At a kiosk the share button
  // is left out, as the customer scans the code directly.
  return div(
      cls("column gap-sm center pos-tender-card-pending"), h3("Scan to pay by card"),
      p(kiosk()
            ? "Scan this code with your phone camera and pay " + amount + ". Powered by Paystack."
            : "Ask the customer to scan this code and pay " + amount + ". Powered by Paystack."),
      std::move(qr),
      when(!kiosk(), button(cls("btn btn-secondary"), iconNode("share-outline"),
                            copied_ ? "Link copied" : "Share payment link",
                            onClick([this, url] { copyScope_.spawn(shareLink(url)); }))),
      button(cls("btn btn-ghost"), "Cancel and pick another method",
             onClick([this] { dropCard(std::string(), false); })));
}

} // namespace vx::pos
