#include "ui/core/money/money.h"

#include "ui/core/money/intl.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fmt/format.h>
#include <limits>
#include <nlohmann/json.hpp>
#include <span>
#include <string>

namespace vx::money {
namespace {

// Doubles in [-2^63, 2^63) convert to Cents without overflow.
constexpr double kCentsLimit = 0x1p63;
constexpr std::string_view kNoBreakSpace = "\u00A0";

bool fitsCents(double value) {
  return value >= -kCentsLimit && value < kCentsLimit;
}

// A number read as: optional leading minus, digits, at most one point, at least one digit.
bool isPlainDecimal(std::string_view text) {
  if (!text.empty() && text.front() == '-') text.remove_prefix(1);
  bool digit = false;
  bool point = false;
  for (char c : text) {
    if (c == '.') {
      if (point) return false;
      point = true;
    } else if (c >= '0' && c <= '9') {
      digit = true;
    } else {
      return false;
    }
  }
  return digit;
}

std::string_view trimmed(std::string_view text) {
  constexpr std::string_view kSpace = " \t\r\n";
  const auto first = text.find_first_not_of(kSpace);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kSpace) - first + 1);
}

struct ResolvedOptions {
  std::string_view currency;
  int minDigits;
  int maxDigits;
};

ResolvedOptions resolve(const FormatKesOptions& options, bool wholeShillings) {
  std::string_view currency = trimmed(options.currency);
  if (currency.empty()) currency = kDefaultCurrency;
  // As the web view's number formatting: a maximum given alone lowers the default minimum, a
  // minimum given alone raises the default maximum. Both given the wrong way round, the minimum
  // wins rather than failing.
  const int defaultMin = wholeShillings ? 0 : 2;
  const auto& givenMin = options.minimumFractionDigits;
  const auto& givenMax = options.maximumFractionDigits;
  const int minDigits = givenMin ? *givenMin : std::min(defaultMin, givenMax.value_or(defaultMin));
  const int maxDigits = std::max(givenMax.value_or(2), minDigits);
  return {currency, minDigits, maxDigits};
}

// A code the locale cannot take keeps its own text before the grouped number, the way the locale
// shows codes it has no symbol for.
std::string withUnknownCurrency(std::string_view currency, double units, int minDigits,
                                int maxDigits) {
  return fmt::format("{}{}{}{}", units < 0 ? "-" : "", currency, kNoBreakSpace,
                     formatNumber(std::fabs(units), minDigits, maxDigits));
}

std::string withSign(std::string text, bool positive, const FormatKesOptions& options) {
  if (options.showPositiveSign && positive && !text.starts_with('-')) text.insert(0, 1, '+');
  return text;
}

} // namespace

double fromCents(Cents cents) {
  return static_cast<double>(cents) / 100;
}

Cents toCents(double units) {
  if (!std::isfinite(units)) return 0;
  const double product = 100 * units;
  const double floor = std::floor(product);
  if (!fitsCents(floor)) return 0;
  const double rest = product - floor;
  const auto cents = static_cast<Cents>(floor);
  if (rest > 0.5) return cents + 1;
  if (rest < 0.5) return cents;
  return cents % 2 == 0 ? cents : cents + 1;
}

double roundShillings(double units) {
  return roundWholeShillings(units * 100) / 100;
}

double roundWholeShillings(double units) {
  if (!std::isfinite(units)) return 0;
  return std::floor(units + 0.5);
}

Cents toCents(const nlohmann::json& units) {
  return units.is_number() ? toCents(units.get<double>()) : 0;
}

Cents parseInput(std::string_view text) {
  std::string kept;
  for (char c : text) {
    if ((c >= '0' && c <= '9') || c == '.' || c == '-') kept += c;
  }
  if (!isPlainDecimal(kept)) return 0;
  double value = 0;
  const char* end = kept.data() + kept.size();
  const auto [ptr, ec] = std::from_chars(kept.data(), end, value, std::chars_format::fixed);
  if (ec != std::errc() || ptr != end || !std::isfinite(value)) return 0;
  return toCents(value);
}

std::string centsToDecimal(Cents cents) {
  // Unsigned so that the most negative value has a magnitude too.
  const auto magnitude =
      cents < 0 ? 0 - static_cast<std::uint64_t>(cents) : static_cast<std::uint64_t>(cents);
  return fmt::format("{}{}.{:02}", cents < 0 ? "-" : "", magnitude / 100, magnitude % 100);
}

std::string formatKES(Cents cents, const FormatKesOptions& options) {
  const ResolvedOptions o = resolve(options, cents % 100 == 0);
  auto text = formatCurrencyDecimal(centsToDecimal(cents), o.currency, o.minDigits, o.maxDigits);
  if (!text) text = withUnknownCurrency(o.currency, fromCents(cents), o.minDigits, o.maxDigits);
  return withSign(std::move(*text), cents > 0, options);
}

std::string formatKESValue(double cents, const FormatKesOptions& options) {
  if (!std::isfinite(cents)) cents = 0;
  if (std::trunc(cents) == cents && fitsCents(cents))
    return formatKES(static_cast<Cents>(cents), options);
  const ResolvedOptions o = resolve(options, false);
  const double units = cents / 100;
  auto text = formatCurrency(units, o.currency, o.minDigits, o.maxDigits);
  if (!text) text = withUnknownCurrency(o.currency, units, o.minDigits, o.maxDigits);
  return withSign(std::move(*text), cents > 0, options);
}

std::string formatKES(const nlohmann::json& cents, const FormatKesOptions& options) {
  if (cents.is_number_unsigned()) {
    const auto value = cents.get<std::uint64_t>();
    if (value <= static_cast<std::uint64_t>(std::numeric_limits<Cents>::max()))
      return formatKES(static_cast<Cents>(value), options);
    return formatKESValue(static_cast<double>(value), options);
  }
  if (cents.is_number_integer()) return formatKES(cents.get<Cents>(), options);
  if (cents.is_number_float()) return formatKESValue(cents.get<double>(), options);
  return formatKES(Cents{0}, options);
}

std::string formatPrice(double units, std::string_view currency) {
  return formatKES(toCents(units), {.currency = std::string(currency)});
}

std::string formatPrice(const nlohmann::json& units, std::string_view currency) {
  return formatKES(toCents(units), {.currency = std::string(currency)});
}

bool isCents(const nlohmann::json& value) {
  if (value.is_number_integer()) return true;
  if (!value.is_number_float()) return false;
  const auto number = value.get<double>();
  return std::isfinite(number) && std::trunc(number) == number;
}

namespace {

Cents sumFiniteNumbers(std::span<const nlohmann::json> values) {
  // The sum is exact before it is rounded once: whole cents add up in a wide integer, and the
  // fractions of cents (a double's fraction is exact) in a compensated double sum beside it.
  // Wide enough that no run of entries overflows before the result is clamped.
  constexpr __int128 kBound = static_cast<__int128>(1) << 100;
  __int128 whole = 0;
  double fraction = 0, lost = 0; // Neumaier's running compensation
  for (const auto& value : values) {
    if (value.is_number_unsigned()) {
      whole += value.get<std::uint64_t>();
    } else if (value.is_number_integer()) {
      whole += value.get<std::int64_t>();
    } else if (value.is_number_float()) {
      const auto number = value.get<double>();
      if (!std::isfinite(number)) continue;
      const double integral = std::trunc(number);
      whole += static_cast<__int128>(std::clamp(integral, -0x1p100, 0x1p100));
      const double part = number - integral;
      const double next = fraction + part;
      lost += std::fabs(fraction) >= std::fabs(part) ? (fraction - next) + part
                                                     : (part - next) + fraction;
      fraction = next;
    }
    whole = std::clamp(whole, -kBound, kBound);
  }
  // The fractions' sum, rounded half to even together with the whole cents.
  const double fractions = fraction + lost;
  const double below = std::floor(fractions);
  const double rest = fractions - below;
  __int128 sum = whole + static_cast<__int128>(below);
  if (rest > 0.5 || (rest == 0.5 && sum % 2 != 0)) ++sum;
  constexpr auto kMin = std::numeric_limits<Cents>::min();
  constexpr auto kMax = std::numeric_limits<Cents>::max();
  return static_cast<Cents>(std::clamp<__int128>(sum, kMin, kMax));
}

} // namespace

Cents sumCents(const std::vector<nlohmann::json>& values) {
  return sumFiniteNumbers(values);
}

Cents sumCents(std::initializer_list<nlohmann::json> values) {
  return sumFiniteNumbers({values.begin(), values.size()});
}

Cents sumCents(const nlohmann::json& values) {
  if (!values.is_array()) return 0;
  return sumFiniteNumbers(values.get_ref<const nlohmann::json::array_t&>());
}

} // namespace vx::money
