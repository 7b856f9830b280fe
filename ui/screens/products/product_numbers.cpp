/*
 * Converts between the text in product form fields and the numbers behind them. Typed text goes
 * through readAmount or readCount, which fall back to 0 instead of reporting an error, and weights
 * then go through gramsFrom. Stored JSON values take the way back through amountText and
 * priceFieldText, which accept a number or a numeric string and turn 0 into an empty field. The
 * functions share no state and can be called in any order.
 */
#include "ui/screens/products/product_numbers.h"

#include "ui/core/money/money.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace vx::products {

namespace {

std::string_view trim(std::string_view s) {
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  while (!s.empty() && blank(s.front()))
    s.remove_prefix(1);
  while (!s.empty() && blank(s.back()))
    s.remove_suffix(1);
  return s;
}

} // namespace

double readAmount(std::string_view text) {
  std::string digits;
  for (char c : trim(text)) {
    // Commas are dropped wherever they stand, so "1,2,3" reads as 123.
    if (c != ',') digits += c;
  }
  if (digits.empty()) return 0;
  double value = 0;
  const char* begin = digits.data();
  // std::from_chars rejects a leading plus sign, so it is stepped over here.
  if (*begin == '+') ++begin;
  auto [end, ec] = std::from_chars(begin, digits.data() + digits.size(), value);
  // The whole text must be used up, so "12kg" gives 0 and not 12. The finite check turns away
  // "inf" and "nan", which from_chars accepts. A minus sign passes: "-5" gives -5.
  if (ec != std::errc() || end != digits.data() + digits.size() || !std::isfinite(value)) return 0;
  return value;
}

long long readCount(std::string_view text) {
  text = trim(text);
  long long value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Unlike readAmount, leftover text is allowed: "3.9" stops at the point and gives 3. A value too
  // large for long long gives 0.
  if (ec != std::errc() || end == text.data()) return 0;
  return value < 0 ? 0 : value;
}

std::string numberText(double value) {
  if (!std::isfinite(value)) return "0";
  char buffer[64];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  if (ec != std::errc()) return "0";
  return std::string(buffer, end);
}

std::string amountText(const nlohmann::json& value) {
  double number = 0;
  if (value.is_number()) {
    number = value.get<double>();
  } else if (value.is_string()) {
    number = readAmount(value.get<std::string>());
  }
  return number == 0 ? std::string() : numberText(number);
}

std::string priceFieldText(const nlohmann::json& value) {
  money::Cents cents = 0;
  if (value.is_number()) {
    cents = money::toCents(value);
  } else if (value.is_string()) {
    cents = money::toCents(readAmount(value.get<std::string>()));
  }
  return cents == 0 ? std::string() : money::centsToDecimal(cents);
}

std::string_view weightUnitName(WeightUnit unit) {
  switch (unit) {
  case WeightUnit::Kilograms:
    return "kg";
  case WeightUnit::Grams:
    return "g";
  case WeightUnit::Pounds:
    return "lb";
  case WeightUnit::Ounces:
    return "oz";
  }
  return "g";
}

std::optional<WeightUnit> weightUnitNamed(std::string_view name) {
  for (WeightUnit unit : kWeightUnits) {
    if (weightUnitName(unit) == name) return unit;
  }
  return std::nullopt;
}

double gramsFrom(double value, WeightUnit unit) {
  double factor = 1;
  switch (unit) {
  case WeightUnit::Kilograms:
    factor = 1000;
    break;
  case WeightUnit::Grams:
    factor = 1;
    break;
  case WeightUnit::Pounds:
    factor = 453.592;
    break;
  case WeightUnit::Ounces:
    factor = 28.3495;
    break;
  }
  // Scaling by 10000 keeps four decimals of a gram: 0.01 lb is 4.53592 g, which becomes 45359.2,
  // rounds to 45359 and is returned as 4.5359.
  return std::round(value * factor * 10000) / 10000;
}

std::optional<int> percentOff(double price, double compareAt) {
  if (price <= 0 || compareAt <= 0 || compareAt <= price) return std::nullopt;
  // The saving is measured against the higher price: 200 against 300 is 100 / 300, or 33.3, giving
  // 33.
  return static_cast<int>(std::lround((compareAt - price) / compareAt * 100));
}

} // namespace vx::products
