#pragma once

#include "ui/runtime/dialogs.h"
#include "ui/runtime/scope.h"
#include "ui/runtime/task.h"

#include <string>

namespace vx::kiosk {

// The exit-PIN dialog. Mode "unlock" asks for the PIN to leave kiosk mode; any other mode starts
// it: "Start kiosk mode?" when a PIN is stored, else a new PIN entered twice. Answers true when
// it did its job (kiosk mode left or started); closing it (backdrop, close icon) answers nothing.
class KioskPinModal final : public ui::Sheet<bool> {
public:
  enum class Step { Enter, Start, Create, Confirm };

  explicit KioskPinModal(std::string mode);
  html::Node render() override;

  Step step() const { return step_; }

  static constexpr ui::Millis kSubmitDelayMs = 120;

private:
  html::Node renderKeypad(bool lockedOut);
  void press(char digit);
  void backspace();
  ui::Task<void> submitLater(std::string entry);
  ui::Task<void> submit(std::string entry);
  ui::Task<void> startWithStoredPin();
  ui::Task<void> countDown();
  void startCountDown();
  bool lockedOut() const;

  Step step_;
  std::string entry_;
  std::string firstEntry_; // the PIN of "create", checked in "confirm"
  std::string message_;
  bool busy_ = false;
  bool counting_ = false;
};

ui::Task<bool> openKioskPinModal(std::string mode);

} // namespace vx::kiosk
