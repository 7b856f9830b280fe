#pragma once

#include "ui/runtime/html.h"

#include <array>
#include <functional>
#include <string>

namespace vx::screens::auth {

// The six one-digit boxes of a verification code (sign-in, registration, invitation). Each box
// takes one digit and drops anything else; a digit moves on to the next box; several digits
// pasted (or typed at once) fill the boxes from that one onwards — from the first box when six
// or more are pasted — and focus moves to the box after the last one filled; Backspace in an
// empty box moves to the previous one. Several digits arriving in one box's input (typed faster
// than the focus moved, or filled in by the browser) count as pasted there. When all six are
// filled, `onComplete` gets the code.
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

  std::string boxId(std::size_t index) const { return prefix_ + "-" + std::to_string(index + 1); }

private:
  void fillFrom(std::size_t index, const std::string& digits);
  void focusBox(std::size_t index);
  void notifyIfComplete();

  std::string prefix_;
  std::array<std::string, kLength> digits_{};
  std::function<void(const std::string&)> onComplete_;
  bool enabled_ = true; // read-only while the code is being checked
};

} // namespace vx::screens::auth
