#pragma once

#include "ui/runtime/dialogs.h"
#include "ui/runtime/scope.h"
#include "ui/screens/pos/tender_cash.h"
#include "ui/screens/pos/tender_entry.h"
#include "ui/screens/pos/tender_receipt.h"
#include "ui/screens/pos/tender_routing.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <variant>

namespace vx::pos {

// "pos.last_method" (sync namespace): the last tender used, "cash", "mpesa" or "card".
inline constexpr std::string_view kLastMethodKey = "pos.last_method";

// `TenderSheet`: charges the till's cart by cash, M-Pesa (a prompt on the payer's phone, or
// recorded by hand while offline) or card (a QR of a hosted card checkout), records the sale,
// shows its success view and prints its receipt.
//
// No payment is lost or taken twice: a pending prompt or card payment is checked once more at
// its deadline, when the sheet is closed, and before cash is recorded for the same cart; an
// unpaid one stays with the cart (onPendingChange) and is prompted again, not created again,
// when the unchanged cart is charged again.
//
// The sheet's members live in several files: this one's .cpp (state, choosing, recording),
// tender_mpesa.cpp, tender_card.cpp and tender_success.cpp.
class TenderSheet final : public ui::Sheet<SaleResult> {
public:
  static constexpr ui::Millis kPollMs = 2500;
  static constexpr ui::Millis kPromptDeadlineMs = 120000;
  static constexpr ui::Millis kCardDeadlineMs = 300000;
  static constexpr ui::Millis kKioskDoneMs = 8000;
  static constexpr ui::Millis kCopiedMs = 2000;
  static constexpr std::size_t kPinLength = 11;
  static constexpr std::size_t kPromoterLength = 16;
  static constexpr std::size_t kKioskPhoneDigits = 10;

  explicit TenderSheet(TenderRequest request);
  html::Node render() override;
  // The backdrop or Escape: as the close button, except while a sale is being recorded.
  void dismiss() override;
  void retire() override;

private:
  enum class Method { None, Cash, Mpesa, Card };
  enum class Prompt { Idle, Waiting, Failed };
  enum class Print { Idle, Printing, Printed };

  // --- state (tender_sheet.cpp)
  bool kiosk() const { return request_.kiosk; }
  bool online() const;
  double due() const;
  double mpesaAmount() const;
  double cardAmount() const;
  SaleExtras extras() const;
  bool pinInvalid() const;
  bool cardPending() const { return pending_ && pending_->method == "card" && cardShown_; }
  void choose(Method method);
  void setPending(std::optional<PendingCharge> pending);
  void reportInFlight();
  void requestClose();
  ui::Task<void> closeAfterCheck();
  // The backend's answer to a status check of the pending order; nothing when it did not answer.
  ui::Task<std::optional<nlohmann::json>> checkPending();
  ui::Task<void> checkAdoptedPending();
  void completePaid(const nlohmann::json& answer);
  void showSuccess(SaleResult sale, std::string method);

  // --- recording a cash or hand-recorded M-Pesa sale (tender_sheet.cpp)
  bool confirmEnabled() const;
  ui::Task<void> record();

  // --- M-Pesa (tender_mpesa.cpp)
  ui::Task<void> sendPrompt();
  ui::Task<void> pollPending();
  ui::Task<void> tick();
  void startWaiting(ui::Millis deadlineMs);
  void failPrompt(std::string reason);
  bool phoneValid() const;

  // --- card (tender_card.cpp)
  ui::Task<void> startCard();
  void showCard();
  void dropCard(std::string error, bool declined);
  ui::Task<void> shareLink(std::string url);

  // --- success and receipt (tender_success.cpp)
  void printReceipt();
  void printed(const ReceiptPrintOutcome& outcome);
  ui::Task<void> copyReceiptLink(std::string url);
  ui::Task<void> kioskCountdown();
  void setPrint(Print status);
  void complete();

  // --- rendering
  html::Node renderHeader();
  html::Node renderChoosing();
  html::Node renderMethods();
  html::Node renderBuyerExtras();
  html::Node renderConfirm();
  html::Node renderMpesa();       // tender_mpesa.cpp
  html::Node renderPhoneEntry();  // tender_mpesa.cpp
  html::Node renderWaiting();     // tender_mpesa.cpp
  html::Node renderFailed();      // tender_mpesa.cpp
  html::Node renderMpesaByHand(); // tender_mpesa.cpp
  html::Node renderCard();        // tender_card.cpp
  html::Node renderCardPending(); // tender_card.cpp
  html::Node renderSuccess();     // tender_success.cpp

  TenderRequest request_;
  std::string fingerprint_;
  Method method_ = Method::None;
  CashEntry cash_;
  std::string error_;

  std::string phone_;
  Prompt prompt_ = Prompt::Idle;
  std::string promptReason_;
  ui::Millis deadline_ = 0;
  double waitingAmount_ = 0;
  // What the sheet waits for, one thing at a time: nothing, the M-Pesa prompt to go out, the
  // card checkout to start, the sale to be recorded (first checking the pending order's status
  // when there is one), or the pending order's status alone (a close, an adopted charge).
  struct Idle {};
  struct SendingPrompt {};
  struct StartingCard {};
  struct Recording {
    bool checkingPending = false;
  };
  struct CheckingPending {};
  using Work = std::variant<Idle, SendingPrompt, StartingCard, Recording, CheckingPending>;
  Work work_;
  template <class S> bool doing() const { return std::holds_alternative<S>(work_); }
  bool busy() const { return !doing<Idle>(); }
  bool checking() const {
    return doing<CheckingPending>() ||
           (doing<Recording>() && std::get<Recording>(work_).checkingPending);
  }
  // Back to idle, unless something else has started meanwhile.
  template <class S> void finished() {
    if (doing<S>()) work_ = Idle{};
  }
  std::optional<PendingCharge> pending_;
  bool cardShown_ = false; // the QR of the pending card payment is on screen
  std::string mpesaReceipt_;

  bool b2b_ = false;
  std::string pin_;
  bool promoterOn_ = false;
  std::string promoter_;

  std::optional<SaleResult> success_;
  std::string successMethod_;
  double change_ = 0;
  bool successOffline_ = false;
  Print print_ = Print::Idle;
  std::string printNotice_;
  std::set<std::string> printedSales_;
  bool copied_ = false;
  std::optional<bool> reportedInFlight_;

  ui::Scope pollScope_;  // the status poll and the countdown: one at a time
  ui::Scope kioskScope_; // the kiosk's 8 s completion
  ui::Scope copyScope_;
};

// The kiosk phone as shown: the digits grouped 4, 3 and the rest ("0712 345 678").
std::string groupedKioskPhone(std::string_view digits);
// "Waiting 1:58" (seconds left rounded up), "Checking one last time…" at 0.
std::string countdownText(ui::Millis msLeft);

} // namespace vx::pos
