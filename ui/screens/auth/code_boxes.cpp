#include "ui/screens/auth/code_boxes.h"

#include "ui/runtime/app.h"
#include "ui/screens/auth/auth_ui.h"

#include <algorithm>

namespace vx::screens::auth {

using namespace html;

namespace {

std::string digitsOf(const std::string& text) {
  std::string out;
  std::copy_if(text.begin(), text.end(), std::back_inserter(out),
               [](char c) { return c >= '0' && c <= '9'; });
  return out;
}

} // namespace

Node CodeBoxes::render(bool enabled, std::function<void(const std::string&)> onComplete) {
  onComplete_ = std::move(onComplete);
  enabled_ = enabled;
  Node row = div(cls("code-boxes"), role("group"), ariaLabel("Verification code"));
  for (std::size_t i = 0; i < kLength; ++i) {
    row.append(html::input(cls("input code-box"), id(boxId(i)), type("text"), inputMode("numeric"),
                           autocomplete(i == 0 ? "one-time-code" : "off"),
                           ariaLabel("Digit " + std::to_string(i + 1)), value(digits_[i]),
                           forceValue(), readOnly(!enabled),
                           // Digits and Backspace act at the key press, never through the
                           // box's own editing (which would append to the digit there).
                           blockKeys("0 1 2 3 4 5 6 7 8 9 Backspace"),
                           onInput([this, i](const ui::Event& e) { enter(i, e.value); }),
                           onPaste([this, i](const ui::Event& e) { paste(i, e.text); }),
                           onFocus([this, i](const ui::Event&) { focused(i); }),
                           onKeyDown([this, i](const ui::Event& e) {
                             if (e.ctrl || e.meta || e.alt) return;
                             if (e.key == "Backspace")
                               backspace(i);
                             else if (e.key.size() == 1 && e.key[0] >= '0' && e.key[0] <= '9')
                               typeDigit(e.key[0]);
                           })));
  }
  return row;
}

std::string CodeBoxes::code() const {
  std::string out;
  for (const auto& d : digits_)
    out += d;
  return out;
}

bool CodeBoxes::complete() const {
  return std::all_of(digits_.begin(), digits_.end(),
                     [](const std::string& d) { return !d.empty(); });
}

void CodeBoxes::clear() {
  digits_.fill("");
  cursor_ = 0;
}

void CodeBoxes::focused(std::size_t index) {
  if (index < kLength) cursor_ = index;
}

void CodeBoxes::typeDigit(char digit) {
  if (!enabled_) return;
  fillFrom(cursor_, std::string(1, digit));
}

// What reaches a box's input without a key press the interface saw: a soft keyboard, an
// input method, the browser filling in the code. The box's value is its old digit with the new
// ones around it.
void CodeBoxes::enter(std::size_t index, const std::string& value) {
  if (index >= kLength || !enabled_) return;
  std::string digits = digitsOf(value);
  if (digits.empty()) {
    if (value.empty()) { // erased
      digits_[index].clear();
      cursor_ = index;
    }
    return;
  }
  if (digits.size() >= kLength) {
    fillFrom(0, digits);
    return;
  }
  const std::string& old = digits_[index];
  if (digits.size() > 1 && !old.empty()) {
    if (digits.front() == old[0])
      digits.erase(0, 1);
    else if (digits.back() == old[0])
      digits.pop_back();
  } else if (digits == old) {
    return; // only something that is not a digit was added
  }
  fillFrom(cursor_, digits);
}

void CodeBoxes::paste(std::size_t index, const std::string& text) {
  if (index >= kLength || !enabled_) return;
  std::string digits = digitsOf(text);
  if (digits.empty()) return;
  if (digits.size() >= kLength) index = 0;
  fillFrom(index, digits);
}

void CodeBoxes::fillFrom(std::size_t index, const std::string& digits) {
  if (index >= kLength) return;
  std::size_t last = index;
  for (std::size_t k = 0; k < digits.size() && index + k < kLength; ++k) {
    digits_[index + k] = std::string(1, digits[k]);
    last = index + k;
  }
  focusBox(std::min(last + 1, kLength - 1));
  notifyIfComplete();
}

void CodeBoxes::backspace(std::size_t index) {
  // Like a typed digit, it acts where the focus was sent, whichever box the key came from.
  if (index >= kLength || !enabled_) return;
  std::size_t at = cursor_;
  if (!digits_[at].empty()) {
    digits_[at].clear();
    focusBox(at);
    return;
  }
  if (at == 0) return;
  digits_[at - 1].clear();
  focusBox(at - 1);
}

void CodeBoxes::focusBox(std::size_t index) {
  cursor_ = index;
  ui::App::current().effects().focus("#" + boxId(index));
}

void CodeBoxes::notifyIfComplete() {
  if (complete() && onComplete_) onComplete_(code());
}

} // namespace vx::screens::auth
