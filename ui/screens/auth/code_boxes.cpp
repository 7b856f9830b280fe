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
                           onInput([this, i](const ui::Event& e) { enter(i, e.value); }),
                           onPaste([this, i](const ui::Event& e) { paste(i, e.text); }),
                           onKeyDown([this, i](const ui::Event& e) {
                             if (e.key == "Backspace") backspace(i);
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
}

void CodeBoxes::enter(std::size_t index, const std::string& value) {
  if (index >= kLength || !enabled_) return;
  std::string digits = digitsOf(value);
  if (digits.empty()) {
    digits_[index].clear();
    return;
  }
  if (digits.size() > 1) {
    // Several digits in one box: typed faster than the focus moved on, or filled in by the
    // browser. They go into this box and the ones after it, like a paste.
    paste(index, digits);
    return;
  }
  digits_[index] = digits;
  if (index + 1 < kLength) focusBox(index + 1);
  notifyIfComplete();
}

void CodeBoxes::paste(std::size_t index, const std::string& text) {
  if (index >= kLength || !enabled_) return;
  std::string digits = digitsOf(text);
  if (digits.empty()) return;
  if (digits.size() >= kLength) index = 0;
  fillFrom(index, digits);
}

void CodeBoxes::fillFrom(std::size_t index, const std::string& digits) {
  std::size_t last = index;
  for (std::size_t k = 0; k < digits.size() && index + k < kLength; ++k) {
    digits_[index + k] = std::string(1, digits[k]);
    last = index + k;
  }
  focusBox(std::min(last + 1, kLength - 1));
  notifyIfComplete();
}

void CodeBoxes::backspace(std::size_t index) {
  if (index == 0 || index >= kLength || !digits_[index].empty()) return;
  focusBox(index - 1);
}

void CodeBoxes::focusBox(std::size_t index) {
  ui::App::current().effects().focus("#" + boxId(index));
}

void CodeBoxes::notifyIfComplete() {
  if (complete() && onComplete_) onComplete_(code());
}

} // namespace vx::screens::auth
