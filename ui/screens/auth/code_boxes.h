#pragma once

#include "ui/runtime/html.h"

#include <array>
#include <functional>
#include <string>

namespace vx::screens::auth {

// The six one-digit boxes of a verification code (sign-in, registration, invitation). Each box
// takes one digit and drops anything else; a digit typed replaces the one in its box and moves
// on to the next box; several digits pasted fill the boxes from that one onwards — from the
// first box when six or more are pasted — and focus moves to the box after the last one filled;
// Backspace erases the digit of its box, or in an empty box the previous one. When all six are
// filled, `onComplete` gets the code.
//
// Typed digits are taken at the key press (the page does not insert them) and go to the box the
// interface moved the focus to, not to the box the key came from: keys typed faster than a focus
// move reaches the page (a person typing quickly, a password manager typing the code) still come
// from the box before, and must not land there. Only the person moving the focus (a focus event,
// which the page does not send for the interface's own moves) says where typing goes next.
class CodeBoxes {
public:
  static constexpr std::size_t kLength = 6;

  // `idPrefix` names the boxes "<prefix>-1" … "<prefix>-6" (focus effects use the ids).
  explicit CodeBoxes(std::string idPrefix = "code") : prefix_(std::move(idPrefix)) {}

  // While not `enabled` (a check is running) the boxes are read-only and keep their focus.
  html::Node render(bool enabled, std::function<void(const std::string& code)> onComplete);

  std::string code() const;
  bool complete() const;
  void clear();

  // What a person does to box `index` (0-based); public for the screens' own keyboard rules.
  void enter(std::size_t index, const std::string& value);
  void paste(std::size_t index, const std::string& text);
  void backspace(std::size_t index);
  void typeDigit(char digit);
  void focused(std::size_t index);

  std::string boxId(std::size_t index) const { return prefix_ + "-" + std::to_string(index + 1); }

private:
  void fillFrom(std::size_t index, const std::string& digits);
  void focusBox(std::size_t index);
  void notifyIfComplete();

  std::string prefix_;
  std::array<std::string, kLength> digits_{};
  std::function<void(const std::string&)> onComplete_;
  bool enabled_ = true;    // read-only while the code is being checked
  std::size_t cursor_ = 0; // the box the next typed digit goes to
};

} // namespace vx::screens::auth
