// The payment sheet's M-Pesa tender: the prompt on the payer's phone (sent, waited for, polled,
// failed and sent again to the same order) and the payment recorded by hand while offline.
#include "ui/core/api/api.h"
#include "ui/runtime/app.h"
#include "ui/screens/pos/cart_money.h"
#include "ui/screens/pos/catalogue.h"
#include "ui/screens/pos/tender_sheet.h"

#include <algorithm>
#include <fmt/format.h>

namespace vx::pos {

using namespace html;
using nlohmann::json;

// Puts a space before the fifth and eighth characters: 0712345678 shows as 0712 345 678, and a
// half-typed 07123 as 0712 3.
std::string groupedKioskPhone(std::string_view digits) {
  std::string out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i == 4 || i == 7) out += ' ';
    out += digits[i];
  }
  return out;
}

std::string countdownText(ui::Millis msLeft) {
  // Rounds up, so 1 ms left still reads 0:01 and the last-check text appears just when no time is
  // left; 60001 ms reads 1:01.
  const long long seconds = msLeft <= 0 ? 0 : (msLeft + 999) / 1000;
  if (seconds == 0) return "Checking one last time\u2026";
  return fmt::format("Waiting {}:{:02}", seconds / 60, seconds % 60);
}

// Counts digits alone, so spaces or a leading plus make no difference: 0712 345 678 has ten and
// passes. There is no upper limit or prefix check here.
bool TenderSheet::phoneValid() const {
  return std::count_if(phone_.begin(), phone_.end(), [](char c) { return c >= '0' && c <= '9'; }) >=
         9;
}

// Starts a new wait until deadlineMs, a time on the app loop's clock. prompt_ has to be Waiting
// before tick() is spawned, because its loop ends on any other state, and the cancel drops an
// earlier poll so that two don't run side by side.
void TenderSheet::startWaiting(ui::Millis deadlineMs) {
  prompt_ = Prompt::Waiting;
  promptReason_.clear();
  deadline_ = deadlineMs;
  pollScope_.cancel();
  pollScope_.spawn(pollPending());
  pollScope_.spawn(tick());
}

// Ends the wait but leaves pending_ alone. That is what lets sendPrompt() find the M-Pesa order
// and retry it instead of creating a second one.
void TenderSheet::failPrompt(std::string reason) {
  pollScope_.cancel();
  prompt_ = Prompt::Failed;
  promptReason_ = std::move(reason);
}

ui::Task<void> TenderSheet::tick() {
  // Renders the countdown each second; the poll decides what happens.
  while (prompt_ == Prompt::Waiting)
    co_await ui::delay(1000);
}

// Asks for the pending charge's status until it is paid, failed or past the deadline. It serves
// card charges as well as prompts; an unpaid card ends through dropCard(), an unpaid prompt
// through failPrompt().
ui::Task<void> TenderSheet::pollPending() {
  for (;;) {
    // Sleeps kPollMs or the time left, whichever is shorter; a deadline already passed gives 0.
    const ui::Millis now = ui::App::current().loop().now();
    co_await ui::delay(std::clamp<ui::Millis>(deadline_ - now, 0, kPollMs));
    // At the deadline this is the last check, and a paid answer still completes the sale.
    const bool last = ui::App::current().loop().now() >= deadline_;
    // last was fixed before this request, so a check begun before the deadline but answered after
    // it is followed by one more.
    std::optional<json> answer = co_await checkPending();
    // The charge can be gone once the check returns, and the code below reads through pending_.
    if (!pending_) co_return;
    // No answer becomes an empty status, neither paid nor failed, so a lost connection leads to
    // the next poll or, at the deadline, to the timeout branch.
    const std::string status = answer ? displayTextOf(*answer, "status") : std::string();
    const bool card = pending_->method == "card";
    if (status == "paid") {
      completePaid(*answer);
      co_return;
    }
    if (status == "failed") {
      std::string reason = displayTextOf(*answer, "failure_reason");
      if (card)
        dropCard(reason.empty() ? "The card charge was declined." : reason, true);
      else
        failPrompt(reason.empty() ? "The customer cancelled or the prompt failed." : reason);
      co_return;
    }
    if (last) {
      if (card)
        dropCard("No confirmation received. Ask the customer to try again or pick another "
                 "payment method.",
                 false);
      else
        failPrompt("No confirmation received. The customer may have missed the prompt - send it "
                   "again.");
      co_return;
    }
  }
}

// Sends the first prompt or, when pending_ holds an M-Pesa order, a new prompt for that same
// order. A paid answer completes the sale, an unpaid one with an order id starts the wait, and an
// error is left in error_ for the view.
ui::Task<void> TenderSheet::sendPrompt() {
  if (busy() || !phoneValid()) co_return;
  work_ = SendingPrompt{};
  error_.clear();
  const bool again = pending_ && pending_->method == "mpesa";
  // A copy, as phone_ can be edited while the request is under way.
  const std::string phone = phone_;
  std::optional<api::Response> r;
  if (again) {
    r = co_await api::posAPI::retryStk(pending_->orderId, phone);
  } else {
    json body = mpesaCheckoutBody(request_, extras(), phone);
    r = co_await api::posAPI::checkout(body);
  }
  if (!*r) {
    error_ = r->error().message("Could not send the M-Pesa prompt");
    finished<SendingPrompt>();
    if (!again) co_return;
    // The order may be paid by now (a prompt answered late): then that is the sale.
    std::optional<json> status = co_await checkPending();
    if (status && displayTextOf(*status, "status") == "paid") completePaid(*status);
    co_return;
  }
  json answer = std::move((*r)->data);
  finished<SendingPrompt>();
  // The order may turn out to be paid already, so no wait is started; a missing id is taken from
  // the order being retried.
  if (displayTextOf(answer, "status") == "paid") {
    PendingCharge charge;
    charge.method = "mpesa";
    charge.orderId = displayTextOf(answer, "order_id");
    if (charge.orderId.empty() && pending_) charge.orderId = pending_->orderId;
    charge.orderNumber = displayTextOf(answer, "order_number");
    pending_ = charge;
    completePaid(answer);
    co_return;
  }
  // The backend's amount wins over the sheet's own figure, for both the waiting view and the
  // stored charge.
  waitingAmount_ = answerAmount(answer).value_or(mpesaAmount());
  PendingCharge charge;
  charge.method = "mpesa";
  charge.orderId = displayTextOf(answer, "order_id");
  charge.orderNumber = displayTextOf(answer, "order_number");
  if (again) {
    if (charge.orderId.empty()) charge.orderId = pending_->orderId;
    if (charge.orderNumber.empty()) charge.orderNumber = pending_->orderNumber;
  }
  charge.fingerprint = fingerprint_;
  charge.amount = waitingAmount_;
  // Without an order id there is nothing to poll, so the answer is treated as a failed send.
  if (charge.orderId.empty()) {
    error_ = "Could not send the M-Pesa prompt";
    co_return;
  }
  // Set before the wait starts, since pollPending() stops when it finds no pending charge.
  setPending(charge);
  startWaiting(ui::App::current().loop().now() + kPromptDeadlineMs);
}

// --- rendering

Node TenderSheet::renderPhoneEntry() {
  if (!kiosk()) {
    return div(cls("field"), label(cls("label"), forId("pos-tender-phone"), "CUSTOMER PHONE"),
               input(id("pos-tender-phone"), cls("input num"), type("tel"), inputMode("tel"),
                     placeholder("07XX XXX XXX"), autocomplete("off"), value(phone_),
                     onInput([this](const Event& e) { phone_ = e.value; })));
  }
  Node keypad = div(cls("pos-keypad"), role("group"), ariaLabel("Phone keypad"));
  for (const char* key : {"1", "2", "3", "4", "5", "6", "7", "8", "9", "0"}) {
    std::string k = key;
    keypad.append(button(cls("pos-key num"), k, onClick([this, k] {
                           if (phone_.size() < kKioskPhoneDigits) phone_ += k;
                         })));
  }
  keypad.append(
      button(cls("pos-key"), ariaLabel("Backspace"), iconNode("backspace-outline"), onClick([this] {
               if (!phone_.empty()) phone_.pop_back();
             })));
  return div(cls("field"), span(cls("label"), "YOUR M-PESA PHONE"),
             div(cls("pos-kiosk-phone num"), testId("kiosk-phone"),
                 phone_.empty() ? std::string("07XX XXX XXX") : groupedKioskPhone(phone_)),
             std::move(keypad));
}

Node TenderSheet::renderMpesaByHand() {
  return div(
      cls("column gap-sm pos-tender-mpesa"),
      p("Ask the customer to pay via M-Pesa till / Pochi, confirm the SMS, then record the "
        "payment."),
      p(cls("pos-tender-warning"), role("note"),
        "Unverified: Vendrix can't confirm this payment while offline. Only record after you see "
        "the M-Pesa SMS - this sale is fiscalized to KRA when it syncs."),
      div(cls("pos-tender-row-disabled column"), attr("aria-disabled", "true"),
          div(cls("semibold"), "Prompt on customer's phone (STK)"),
          div(cls("muted text-sm"), "Go online to send an M-Pesa prompt")));
}

Node TenderSheet::renderMpesa() {
  if (!online()) return renderMpesaByHand();
  const CartTotals t = request_.cart.totals();
  // The fee is worked out on the discounted subtotal; at zero the breakdown is left out.
  const double fee = mpesaFeeFor(request_.seller, t.subtotal - t.discount);
  Node feeBox = nothing();
  if (fee > 0) {
    feeBox = div(cls("pos-tender-fees column gap-2xs"),
                 div(cls("row between"), div("Sale"), div(cls("num"), fmtMoney(due()))),
                 div(cls("row between"), div("M-Pesa fee (1.5%)"), div(cls("num"), fmtMoney(fee))),
                 div(cls("row between semibold"), div("Customer pays"),
                     div(cls("num"), fmtMoney(mpesaAmount()))));
  }
  const bool enabled = phoneValid() && !pinInvalid() && !doing<SendingPrompt>() && !checking();
  return div(cls("column gap-sm pos-tender-mpesa"), renderPhoneEntry(), std::move(feeBox),
             button(cls("btn btn-primary btn-lg btn-block"), disabled(!enabled),
                    doing<SendingPrompt>() ? Node(span(cls("spinner spinner-white"))) : nothing(),
                    "Send prompt · " + fmtMoney(mpesaAmount()),
                    onClick([this] { spawn(sendPrompt()); })),
             p(cls("muted text-sm"),
               kiosk() ? "Enter your M-Pesa number, then confirm the prompt on your phone."
                       : "The sale is recorded automatically the moment M-Pesa confirms the "
                         "payment - nothing to record by hand."));
}

Node TenderSheet::renderWaiting() {
  // Taken at render time, so the countdown moves as the view renders again, which tick() is for.
  const ui::Millis left = deadline_ - ui::App::current().loop().now();
  const std::string phone = kiosk() ? groupedKioskPhone(phone_) : phone_;
  // Cancel works on this side alone: failPrompt() stops the polling and tells the backend nothing,
  // so the payer may still approve the prompt.
  return div(cls("column gap-sm center pos-tender-waiting"), role("status"), span(cls("spinner")),
             p(cls("semibold"), "Prompt sent to " + phone),
             p(kiosk() ? "Enter your M-Pesa PIN on your phone to complete the payment."
                       : "Ask the customer to enter their M-Pesa PIN."),
             p(cls("num"), fmtMoney(waitingAmount_) + " · " +
                               (pending_ ? pending_->orderNumber : std::string())),
             p(cls("muted num"), testId("prompt-countdown"), countdownText(left)),
             button(cls("btn btn-secondary"), "Cancel",
                    onClick([this] { failPrompt("Prompt cancelled at the till."); })));
}

Node TenderSheet::renderFailed() {
  // No pinInvalid() test as in renderMpesa(): a retry passes the order id and phone, not a
  // checkout body.
  const bool enabled = phoneValid() && !doing<SendingPrompt>() && !checking();
  return div(cls("column gap-sm pos-tender-failed"),
             p(cls("semibold text-error"), role("alert"), "Not confirmed"), p(promptReason_),
             renderPhoneEntry(), when(!error_.empty(), p(cls("field-error"), error_)),
             button(cls("btn btn-primary btn-block"), disabled(!enabled),
                    doing<SendingPrompt>() ? Node(span(cls("spinner spinner-white"))) : nothing(),
                    "Send again", onClick([this] { spawn(sendPrompt()); })),
             button(cls("btn btn-ghost btn-block"), "Back to payment methods", onClick([this] {
                      // pending_ is not touched here, so while it holds an M-Pesa order the next
                      // prompt goes to that order.
                      prompt_ = Prompt::Idle;
                      promptReason_.clear();
                      error_.clear();
                    })));
}

} // namespace vx::pos
