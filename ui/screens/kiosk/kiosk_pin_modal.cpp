/*
 * Runs the dialog that guards the way into and out of kiosk mode with a four-digit PIN. Key
 * presses fill entry_; the fourth digit sets busy_ and, after a short delay, hands the entry to
 * submit(), which acts on step_: it keeps a first entry, compares the second, or has the kiosk
 * store check an exit PIN. The store holds the PIN and the lock after wrong attempts; the dialog
 * asks it for both and counts the lock down on screen. Success closes the dialog with true.
 */
#include "ui/screens/kiosk/kiosk_pin_modal.h"

#include "ui/core/kiosk/kiosk_store.h"
#include "ui/runtime/app.h"

#include <array>

namespace vx::kiosk {

using namespace html;

namespace {

constexpr std::string_view kWrongPin = "Wrong PIN. Try again.";
constexpr std::string_view kMismatch = "PINs didn't match. Start again.";
constexpr std::string_view kFailed = "Something went wrong. Try again.";

struct StepText {
  const char* title;
  const char* subtitle;
};

StepText textOf(KioskPinModal::Step step) {
  switch (step) {
  case KioskPinModal::Step::Enter:
    return {"Staff exit", "Enter your PIN to exit kiosk mode."};
  case KioskPinModal::Step::Start:
    return {"Start kiosk mode?",
            "The till locks into a customer self-checkout screen. Exiting requires your PIN."};
  case KioskPinModal::Step::Create:
    return {"Set exit PIN", "Choose a 4-digit PIN you'll use to exit kiosk mode."};
  case KioskPinModal::Step::Confirm:
    return {"Confirm PIN", "Enter the same 4 digits again."};
  }
  return {"", ""};
}

} // namespace

KioskPinModal::KioskPinModal(std::string mode) {
  auto& store = useKioskStore();
  // Loads the stored state first: hasPin picks the step below, and the lock decides whether the
  // countdown starts.
  store.hydrate();
  if (mode == "unlock")
    step_ = Step::Enter;
  else
    step_ = store.state().hasPin ? Step::Start : Step::Create;
  // Covers a dialog opened while an earlier lock still runs; the keypad is off then, so no attempt
  // made here could start the countdown.
  if (step_ == Step::Enter && lockedOut()) startCountDown();
}

bool KioskPinModal::lockedOut() const {
  // The lock concerns exit attempts alone, so it never blocks choosing a new PIN.
  return step_ == Step::Enter && useKioskStore().locked();
}

Node KioskPinModal::render() {
  const StepText t = textOf(step_);
  const bool locked = lockedOut();
  Node body = fragment();
  if (step_ == Step::Start) {
    body.append(
        div(cls("column gap-sm kiosk-pin-actions"),
            button(cls("btn btn-primary btn-block btn-lg"), disabled(busy_), "Start kiosk",
                   onClick([this] {
                     if (!busy_) spawn(startWithStoredPin());
                   })),
            button(cls("btn btn-ghost btn-sm"), disabled(busy_), "Use a new PIN", onClick([this] {
                     step_ = Step::Create;
                     entry_.clear();
                     message_.clear();
                   }))));
  } else {
    Node dots = div(cls("row center gap-md kiosk-pin-dots"), role("img"),
                    ariaLabel(std::to_string(entry_.size()) + " of 4 digits entered"));
    for (std::size_t i = 0; i < 4; ++i)
      dots.append(span(cls(i < entry_.size() ? "kiosk-pin-dot filled" : "kiosk-pin-dot")));
    body.append(std::move(dots));
    std::string message = message_;
    if (locked) {
      const ui::Millis left = useKioskStore().lockRemainingMs();
      // Rounds up: 29,001 ms left reads 30s, 29,000 reads 29s, and the last millisecond still
      // reads 1s.
      message =
          "Too many wrong attempts. Try again in " + std::to_string((left + 999) / 1000) + "s.";
    }
    body.append(p(cls(message.empty() ? "kiosk-pin-message" : "kiosk-pin-message text-error"),
                  role(message.empty() ? "status" : "alert"), message));
    body.append(renderKeypad(locked));
  }
  return div(cls("dialog kiosk-pin column gap-md"), role("dialog"), attr("aria-modal", "true"),
             ariaLabel(t.title),
             button(cls("btn btn-ghost btn-icon kiosk-pin-close"), ariaLabel("Close"),
                    iconNode("close"), onClick([this] { close(); })),
             h2(cls("dialog-title"), t.title), p(cls("muted"), t.subtitle), std::move(body));
}

Node KioskPinModal::renderKeypad(bool locked) {
  const bool off = locked || busy_;
  Node pad = div(cls("kiosk-pin-keypad"), role("group"), ariaLabel("Keypad"));
  for (char d : std::string("123456789")) {
    pad.append(button(cls("kiosk-pin-key"), disabled(off), std::string(1, d),
                      onClick([this, d] { press(d); })));
  }
  pad.append(span(cls("kiosk-pin-key-gap")));
  pad.append(button(cls("kiosk-pin-key"), disabled(off), "0", onClick([this] { press('0'); })));
  pad.append(button(cls("kiosk-pin-key"), disabled(off), ariaLabel("Backspace"),
                    iconNode("backspace-outline"), onClick([this] { backspace(); })));
  return pad;
}

void KioskPinModal::press(char digit) {
  if (busy_ || lockedOut() || entry_.size() >= 4) return;
  entry_ += digit;
  if (entry_.size() == 4) {
    // Set before the delay, so that a fifth press or a backspace in those 120 ms can't change the
    // entry on its way.
    busy_ = true;
    spawn(submitLater(entry_));
  }
}

void KioskPinModal::backspace() {
  if (busy_ || lockedOut() || entry_.empty()) return;
  entry_.pop_back();
}

ui::Task<void> KioskPinModal::submitLater(std::string entry) {
  co_await ui::delay(kSubmitDelayMs);
  co_await submit(std::move(entry));
}

ui::Task<void> KioskPinModal::submit(std::string entry) {
  bool failed = false;
  try {
    switch (step_) {
    case Step::Create:
      firstEntry_ = entry;
      entry_.clear();
      message_.clear();
      step_ = Step::Confirm;
      break;
    case Step::Confirm:
      // A mismatch forgets both entries and goes back to the first step: 1234 followed by 1235
      // means choosing afresh.
      if (entry != firstEntry_) {
        entry_.clear();
        firstEntry_.clear();
        message_ = std::string(kMismatch);
        step_ = Step::Create;
        break;
      }
      {
        std::optional<std::string> pin = entry;
        co_await useKioskStore().activate(std::move(pin));
      }
      busy_ = false;
      close(true);
      co_return;
    case Step::Enter: {
      const bool ok = co_await useKioskStore().verifyExit(entry);
      if (ok) {
        busy_ = false;
        close(true);
        co_return;
      }
      entry_.clear();
      // The attempt just refused may have started the lock. render() then writes the lock text
      // itself, so the wrong-PIN text is dropped.
      if (useKioskStore().locked()) {
        message_.clear();
        startCountDown();
      } else {
        message_ = std::string(kWrongPin);
      }
      break;
    }
    case Step::Start:
      break;
    }
  } catch (const std::exception&) {
    failed = true;
  }
  // After an exception the step stays as it is. In Confirm firstEntry_ is kept too, so only the
  // second entry has to be typed again.
  if (failed) {
    entry_.clear();
    message_ = std::string(kFailed);
  }
  busy_ = false;
}

ui::Task<void> KioskPinModal::startWithStoredPin() {
  busy_ = true;
  bool noPin = false;
  try {
    // Without an argument activate() relies on the stored PIN and throws when there is none; the
    // dialog then asks for a new one.
    co_await useKioskStore().activate();
  } catch (const std::exception&) {
    noPin = true;
  }
  busy_ = false;
  if (noPin) {
    step_ = Step::Create;
    entry_.clear();
    co_return;
  }
  close(true);
}

void KioskPinModal::startCountDown() {
  // Keeps a single countdown loop per dialog.
  if (counting_) return;
  counting_ = true;
  spawn(countDown());
}

// Renders once a second while locked, so the seconds left count down; the last tick lands on the
// moment the lock ends and the keypad comes back.
ui::Task<void> KioskPinModal::countDown() {
  while (useKioskStore().locked()) {
    ui::Millis left = useKioskStore().lockRemainingMs();
    // Waits for the next whole second: 29,400 ms left gives 400 first, then 1000 at a time. On an
    // exact second the remainder is 0 and a full second is used.
    ui::Millis step = left % 1000;
    co_await ui::delay(step == 0 ? 1000 : step);
  }
  counting_ = false;
  message_.clear();
}

ui::Task<bool> openKioskPinModal(std::string mode) {
  auto answer =
      co_await ui::App::current().dialogs().open<bool>(std::make_unique<KioskPinModal>(mode));
  // Closing without an answer gives an empty optional, reported as false.
  co_return answer.value_or(false);
}

} // namespace vx::kiosk
