/*
 * Holds the payment sheet's state, records cash and hand-entered M-Pesa sales, and chooses which
 * view is drawn. A sale finishes along one of two paths, record() for a new sale or completePaid()
 * for a pending charge reported paid, and both hand a SaleResult to showSuccess(). The pending
 * charge is shared with the till through setPending(), so that it can outlive the sheet. Backend
 * calls are coroutines that mark work_ while they wait, and the buttons, the closing rules and the
 * "Checking" text are derived from that mark. render() rebuilds the view from these fields each
 * time.
 */
#include "ui/screens/pos/tender_sheet.h"

#include "ui/core/api/api.h"
#include "ui/core/storage/sync_storage.h"
#include "ui/core/sync/offline_order.h"
#include "ui/core/sync/sync_status.h"
#include "ui/printing/documents/print_templates_store.h"
#include "ui/runtime/app.h"
#include "ui/screens/pos/cart_money.h"
#include "ui/screens/pos/catalogue.h"

namespace vx::pos {

using namespace html;
using nlohmann::json;

// The fingerprint is taken from request_, not from the moved-from parameter, which relies on
// request_ being declared before fingerprint_ in the class.
TenderSheet::TenderSheet(TenderRequest request)
    : request_(std::move(request)), fingerprint_(cartFingerprint(request_.cart)) {
  // The remembered tender, read once; a kiosk takes no cash.
  const json last = storage::storage().get(kLastMethodKey);
  // A missing or unknown remembered value matches no branch and leaves Method::None, as does
  // "cash" on a kiosk.
  if (last == "mpesa")
    method_ = Method::Mpesa;
  else if (last == "card")
    method_ = Method::Card;
  else if (last == "cash" && !kiosk())
    method_ = Method::Cash;
  // Going through choose() rather than keeping the bare assignment also fills in the customer's
  // phone and sets the keyboard focus.
  if (method_ != Method::None)
    choose(method_);
  else // nothing remembered: the keyboard starts on the first method
    ui::App::current().effects().focus(".pos-tender-method");

  if (const auto& customer = request_.cart.customer) {
    // A customer with a stored PIN starts as a business sale with the PIN filled in; a blank one
    // leaves the box unticked.
    if (customer->kra_pin && !trimmed(*customer->kra_pin).empty()) {
      b2b_ = true;
      pin_ = normalizeKraPin(*customer->kra_pin).substr(0, kPinLength);
    }
  }

  // A charge left pending for this very cart is the same sale: check it before anything else.
  if (request_.cart.pending && request_.cart.pending->fingerprint == fingerprint_) {
    // Assigned directly, not through setPending(), because the till already holds this charge and
    // has nothing to be told.
    pending_ = request_.cart.pending;
    spawn(checkAdoptedPending());
  } else if (request_.cart.pending) {
    setPending(std::nullopt); // the cart changed: a new sale, a new order
  }

  auto& templates = documents::usePrintTemplatesStore();
  // On the app's scope: a fetch cut short by the sheet closing would stay "loading" for good.
  if (!templates.state().hasFetched && !templates.state().isLoading)
    ui::App::current().spawn(templates.fetch());
}

// A forced offline mode wins over a working connection.
bool TenderSheet::online() const {
  const auto& status = sync::useSyncStatus();
  return status.online && !status.forcedOffline;
}

// The fee-free amount, which is what cash pays and what a hand-recorded M-Pesa sale shows on its
// button.
double TenderSheet::due() const {
  const CartTotals t = request_.cart.totals();
  return money::roundShillings(t.subtotal - t.discount);
}

// The fee is worked out on the unrounded subtotal less discount, then added to the rounded due
// amount, and the sum is rounded again. cardAmount() follows the same steps, so keep the two
// alike.
double TenderSheet::mpesaAmount() const {
  const CartTotals t = request_.cart.totals();
  return money::roundShillings(due() + mpesaFeeFor(request_.seller, t.subtotal - t.discount));
}

double TenderSheet::cardAmount() const {
  const CartTotals t = request_.cart.totals();
  return money::roundShillings(due() + cardFeeFor(request_.seller, t.subtotal - t.discount));
}

// Unticking a box leaves its typed text in the field's state but keeps it out of the sale, so
// ticking it again brings the text back.
SaleExtras TenderSheet::extras() const {
  SaleExtras e;
  if (b2b_) e.taxId = normalizeKraPin(pin_);
  if (promoterOn_) e.promoterCode = upperAscii(trimmed(promoter_));
  return e;
}

// An empty PIN is not an error here, so a ticked box with nothing typed does not block the confirm
// button; the sale then carries no PIN.
bool TenderSheet::pinInvalid() const {
  if (!b2b_) return false;
  const std::string pin = normalizeKraPin(pin_);
  return !pin.empty() && !isValidKraPin(pin);
}

// Choosing cash on a kiosk is ignored and the earlier method stays. Any other choice clears the
// last error, since that belonged to the previous attempt.
void TenderSheet::choose(Method method) {
  if (kiosk() && method == Method::Cash) return;
  method_ = method;
  error_.clear();
  // The customer's phone is filled in only while the field is empty, so a number typed by hand
  // survives switching between methods.
  if (method == Method::Mpesa && phone_.empty() && request_.cart.customer &&
      request_.cart.customer->phone) {
    std::string phone = *request_.cart.customer->phone;
    if (kiosk()) {
      // The kiosk's number is held as bare digits: "0712 345 678" is kept as "0712345678", and the
      // spacing is put back only for display.
      std::string digits;
      for (char c : phone)
        if (c >= '0' && c <= '9' && digits.size() < kKioskPhoneDigits) digits += c;
      phone = digits;
    }
    phone_ = phone;
  }
  // The amount (or the phone to prompt) takes the keyboard, so a cashier can type and press Enter.
  if (method == Method::Cash)
    ui::App::current().effects().focus(kCashFieldSelector);
  else if (method == Method::Mpesa && !kiosk() && online())
    ui::App::current().effects().focus("#pos-tender-phone");
}

// Changes to the charge go through here so that the sheet and the till's cart agree. The member is
// copied first because the argument is then moved into the callback.
void TenderSheet::setPending(std::optional<PendingCharge> pending) {
  pending_ = pending;
  if (request_.onPendingChange) request_.onPendingChange(std::move(pending));
}

// render() calls this every time, so only a change is passed on. The remembered value starts
// unset, which means the first render reports even a plain false. A success view still counts as
// in flight until the sale is completed.
void TenderSheet::reportInFlight() {
  const bool inFlight = prompt_ == Prompt::Waiting || cardPending() || success_.has_value();
  if (reportedInFlight_ == inFlight) return;
  reportedInFlight_ = inFlight;
  if (request_.onPaymentInFlight) request_.onPaymentInFlight(inFlight);
}

// The scopes are cancelled first, so no poll, countdown or copy notice runs on against a sheet
// that is going away.
void TenderSheet::retire() {
  pollScope_.cancel();
  kioskScope_.cancel();
  copyScope_.cancel();
  ui::Sheet<SaleResult>::retire();
  // Taken away without an answer (the kiosk's reset): the till hears "closed".
  close(std::nullopt);
}

// Unlike the close button, which is disabled while busy, the backdrop and Escape can arrive at any
// moment, so the running steps are turned away here. A status check is refused in requestClose().
void TenderSheet::dismiss() {
  if (doing<Recording>() || doing<SendingPrompt>() || doing<StartingCard>()) return;
  requestClose();
}

// The order of the tests matters: a running check blocks closing, a finished sale is completed,
// and only then is an open payment looked at. A charge that is neither being waited for nor on
// screen as a card closes at once and stays with the cart.
void TenderSheet::requestClose() {
  if (checking()) return;
  if (success_) {
    // The sale is recorded: closing must not leave its cart to be charged again.
    complete();
    return;
  }
  if (pending_ && (prompt_ == Prompt::Waiting || cardPending())) {
    spawn(closeAfterCheck());
    return;
  }
  close(std::nullopt);
}

// Gives nothing both when no charge is pending and when the request fails, so callers treat the
// two alike.
ui::Task<std::optional<json>> TenderSheet::checkPending() {
  if (!pending_) co_return std::nullopt;
  // The id is copied because pending_ can be replaced or cleared while the request is awaited.
  const std::string orderId = pending_->orderId;
  api::Response r = co_await api::posAPI::paymentStatus(orderId);
  if (!r) co_return std::nullopt;
  co_return std::move(r->data);
}

// Marking the check first makes checking() true, so a second attempt to close is ignored until the
// answer is in.
ui::Task<void> TenderSheet::closeAfterCheck() {
  work_ = CheckingPending{};
  pollScope_.cancel(); // the close's own check replaces the next poll
  std::optional<json> answer = co_await checkPending();
  finished<CheckingPending>();
  if (answer && displayTextOf(*answer, "status") == "paid") {
    completePaid(*answer);
    co_return;
  }
  // Not paid (or not known): the order stays with the cart, to be prompted again.
  close(std::nullopt);
}

// An unpaid or unknown answer changes nothing: the charge stays pending and the cashier carries on
// choosing. The success test guards against another path having finished the sale during the wait.
ui::Task<void> TenderSheet::checkAdoptedPending() {
  work_ = CheckingPending{};
  std::optional<json> answer = co_await checkPending();
  finished<CheckingPending>();
  if (answer && displayTextOf(*answer, "status") == "paid" && !success_) completePaid(*answer);
}

void TenderSheet::completePaid(const json& answer) {
  if (!pending_) return;
  // A copy is needed because setPending() below clears pending_ while the method is still to be
  // used.
  const PendingCharge charge = *pending_;
  pollScope_.cancel();
  SaleResult sale;
  sale.orderId = charge.orderId;
  sale.orderNumber = displayTextOf(answer, "order_number");
  if (sale.orderNumber.empty()) sale.orderNumber = charge.orderNumber;
  // The backend's amount is preferred. Without one, a card sale falls back to the amount stored
  // with the charge and M-Pesa to the total computed from the cart.
  if (charge.method == "card") {
    sale.total = answerAmount(answer).value_or(charge.amount);
    sale.receiptUrl = charge.receiptUrl;
  } else {
    sale.total = answerAmount(answer).value_or(mpesaAmount());
    if (std::string receipt = displayTextOf(answer, "mpesa_receipt"); !receipt.empty())
      mpesaReceipt_ = receipt;
  }
  // The waiting views and the charge are cleared before success is shown, so the till no longer
  // ties a paid order to the cart.
  prompt_ = Prompt::Idle;
  cardShown_ = false;
  setPending(std::nullopt);
  showSuccess(std::move(sale), charge.method);
}

// --- recording

bool TenderSheet::confirmEnabled() const {
  // Cash needs at least the due amount, and an equal amount passes. M-Pesa can be confirmed by
  // hand only offline, since online it goes by prompt, and card never can.
  if (method_ == Method::None || doing<Recording>() || checking() || pinInvalid()) return false;
  if (method_ == Method::Cash) return !(cash_.tendered() < due());
  return method_ == Method::Mpesa && !online();
}

// Repeats the button's own test because Enter in the cash field and a click can both start it. The
// steps are to refuse what needs a connection, settle any pending charge, record the sale, then
// report failure or success.
ui::Task<void> TenderSheet::record() {
  if (doing<Recording>() || !confirmEnabled()) co_return;
  // The extras and the connection state are read once, before the first wait, so the later steps
  // use the same values even if the connection changes.
  const SaleExtras e = extras();
  const bool offline = !online();
  // Both refusals come before work_ is set, so the sheet stays idle and can be corrected and tried
  // again.
  if (!e.taxId.empty() && offline) {
    error_ = "Business (B2B) sales with a KRA PIN need a live connection for eTIMS buyer "
             "validation. Reconnect and try again.";
    co_return;
  }
  if (!e.promoterCode.empty() && offline) {
    error_ = "Sales with a promoter code need a live connection so the commission is recorded. "
             "Reconnect, or remove the code.";
    co_return;
  }
  const std::string method = method_ == Method::Cash ? "cash" : "mpesa";
  work_ = Recording{};
  error_.clear();
  // A prompt or card payment still pending for this cart may have been paid meanwhile: then
  // this sale is that one, and nothing is recorded a second time.
  if (pending_) {
    // The flag turns on the "Checking the payment" text and blocks closing. It is dropped after
    // the wait only if this recording is still the current work.
    work_ = Recording{true};
    std::optional<json> answer = co_await checkPending();
    if (doing<Recording>()) work_ = Recording{false};
    if (answer && displayTextOf(*answer, "status") == "paid") {
      finished<Recording>();
      completePaid(*answer);
      co_return;
    }
  }
  // With 1234 due and 1250 tendered the change is 16. M-Pesa recorded by hand has none.
  const double change =
      method == "cash" ? std::max(0.0, money::roundShillings(cash_.tendered() - due())) : 0;
  SaleResult sale;
  std::optional<api::Error> failure;
  if (needsBackendSale(e)) {
    json body = counterSaleBody(request_, e, method);
    api::Response r = co_await api::posAPI::sale(body);
    if (r)
      sale = saleResultFromCounterSale(r->data);
    else
      failure = r.error();
  } else {
    // An exception from the device is turned into the same error type the backend route gives, so
    // both share the handling below.
    try {
      sync::OfflineOrderInput input = offlineOrderInput(request_, method);
      sale = saleResultFromOffline(sync::createOfflineOrder(input));
      successOffline_ = offline;
    } catch (const std::exception& ex) { // the device could not keep the sale
      failure = api::Error::local(ex.what());
    }
  }
  // Back to idle before the failure is looked at, because confirmEnabled() refuses while recording
  // and a retry would be impossible. On failure the pending charge and the typed cash are kept.
  finished<Recording>();
  if (failure) {
    error_ = failure->message("Could not record the sale");
    co_return;
  }
  // The pending order was not paid: this sale replaces it.
  if (pending_) setPending(std::nullopt);
  change_ = change;
  showSuccess(std::move(sale), method);
}

// --- rendering

Node TenderSheet::renderHeader() {
  // The close button is disabled during any work, not just recording, so it is stricter than the
  // rule in dismiss().
  const bool waiting = busy();
  return div(cls("row between align-center pos-tender-header"),
             div(cls("column"), h2(cls("dialog-title"), kiosk() ? "Pay" : "Charge"),
                 span(cls("muted num"), fmtMoney(due()))),
             button(cls("btn btn-ghost btn-icon"), ariaLabel("Close"), iconNode("close"),
                    disabled(waiting), onClick([this] { requestClose(); })));
}

Node TenderSheet::renderMethods() {
  Node row = div(cls("row gap-sm pos-tender-methods"), role("group"), ariaLabel("Payment method"));
  // Each button shows its own total, because the M-Pesa and card amounts can include a fee while
  // the heading shows the amount without one.
  auto item = [this](Method m, const char* label, const char* icon, double amount) {
    const bool on = method_ == m;
    return button(cls(on ? "pos-tender-method column chosen" : "pos-tender-method column"),
                  ariaLabel(label), attr("aria-pressed", on ? "true" : "false"), iconNode(icon),
                  div(cls("semibold"), label), div(cls("num"), fmtMoney(amount)),
                  onClick([this, m] { choose(m); }));
  };
  if (!kiosk()) row.append(item(Method::Cash, "Cash", "cash-outline", due()));
  row.append(item(Method::Mpesa, "M-Pesa", "phone-portrait-outline", mpesaAmount()));
  row.append(item(Method::Card, "Card", "card-outline", cardAmount()));
  return row;
}

Node TenderSheet::renderBuyerExtras() {
  const bool k = kiosk();
  Node pinField = nothing();
  // The field exists only while its box is ticked. Input is upper-cased and cut to length in the
  // state, and forceValue() puts that corrected text back into the field.
  if (b2b_) {
    pinField = div(
        cls("field"),
        input(
            id("pos-tender-pin"), cls("input num"), ariaLabel("Buyer KRA PIN"),
            placeholder("P051234567X"), maxLength(static_cast<int>(kPinLength)),
            autocomplete("off"), value(pin_), forceValue(),
            attr("aria-invalid", pinInvalid() ? "true" : "false"),
            onInput([this](const Event& e) { pin_ = upperAscii(e.value).substr(0, kPinLength); })),
        when(pinInvalid(), p(cls("field-error"), "P or A + 9 digits + a letter, e.g. P051234567X")),
        when(!online(),
             p(cls("hint"), "B2B sales need a live connection for KRA buyer-PIN validation.")));
  }
  Node promoterField = nothing();
  if (promoterOn_) {
    promoterField = div(cls("field"),
                        input(id("pos-tender-promoter"), cls("input"), ariaLabel("Promoter's code"),
                              maxLength(static_cast<int>(kPromoterLength)), autocomplete("off"),
                              value(promoter_), forceValue(), onInput([this](const Event& e) {
                                promoter_ = upperAscii(e.value).substr(0, kPromoterLength);
                              })));
  }
  // The setter is captured by value because the change handler runs long after this call has
  // returned.
  auto box = [](const char* title, const char* hint, bool on, std::function<void(bool)> set) {
    return label(cls("checkbox pos-tender-extra"),
                 input(type("checkbox"), ariaLabel(title), checked(on),
                       onChange([set](const Event& e) { set(e.checked); })),
                 div(cls("column"), div(cls("semibold"), title), div(cls("muted text-sm"), hint)));
  };
  return div(
      cls("column gap-sm pos-tender-extras"),
      box(k ? "Buying for a business?" : "Business sale (B2B)",
          k ? "Add your company's KRA PIN so your eTIMS invoice counts for VAT and tax deductions."
            : "Add the buyer's KRA PIN so their eTIMS invoice counts for VAT and tax deductions.",
          b2b_, [this](bool on) { b2b_ = on; }),
      std::move(pinField),
      box(k ? "Referred by someone?" : "Promoter code",
          k ? "Enter the code of the person who referred you."
            : "Customer mentioned a promoter/agent? Enter their code so they earn their "
              "commission.",
          promoterOn_, [this](bool on) { promoterOn_ = on; }),
      std::move(promoterField));
}

Node TenderSheet::renderConfirm() {
  if (kiosk()) return nothing();
  // Card and online M-Pesa get no confirm button, since they are not recorded by record(). With no
  // method chosen the button is drawn but disabled, and its text asks for one.
  const bool shows =
      method_ == Method::None || method_ == Method::Cash || (method_ == Method::Mpesa && !online());
  if (!shows) return nothing();
  std::string text;
  if (method_ == Method::None)
    text = "Select payment method";
  else if (method_ == Method::Cash)
    text = "Confirm cash · " + fmtMoney(due());
  else
    text = "Record M-Pesa · " + fmtMoney(due());
  return button(cls("btn btn-primary btn-lg btn-block pos-tender-confirm"),
                disabled(!confirmEnabled()),
                doing<Recording>() ? Node(span(cls("spinner spinner-white"))) : nothing(), text,
                onClick([this] { spawn(record()); }));
}

// The buyer extras follow the chosen method's section whatever the method is, and the error comes
// just above the confirm button.
Node TenderSheet::renderChoosing() {
  Node section = nothing();
  if (method_ == Method::Cash)
    section = renderCashTender(cash_, due(), nullptr, [this] {
      // Enter with too little cash does nothing: the pill already says what is short.
      if (confirmEnabled()) spawn(record());
    });
  else if (method_ == Method::Mpesa)
    section = renderMpesa();
  else if (method_ == Method::Card)
    section = renderCard();
  return div(cls("column gap-md"), renderMethods(), std::move(section), renderBuyerExtras(),
             when(!error_.empty(), p(cls("field-error"), role("alert"), error_)), renderConfirm());
}

// The order of the branches is the priority of the views. Success comes first so that losing the
// connection cannot hide a recorded sale, and the kiosk's offline notice covers any payment view
// without changing its state.
Node TenderSheet::render() {
  reportInFlight();
  Node body;
  if (success_)
    body = renderSuccess();
  else if (kiosk() && !online())
    body = p(cls("pos-tender-unavailable"),
             "Payments are unavailable right now \u2014 please call a staff member.");
  else if (prompt_ == Prompt::Waiting)
    body = renderWaiting();
  else if (prompt_ == Prompt::Failed)
    body = renderFailed();
  else if (cardPending())
    body = renderCardPending();
  else
    body = renderChoosing();
  return div(cls(kiosk() ? "sheet pos-tender pos-tender-kiosk column gap-md"
                         : "sheet pos-tender column gap-md"),
             role("dialog"), attr("aria-modal", "true"), ariaLabel(kiosk() ? "Pay" : "Charge"),
             testId("tender-sheet"), renderHeader(),
             when(checking(), p(cls("muted text-sm"), "Checking the payment…")), std::move(body));
}

} // namespace vx::pos
