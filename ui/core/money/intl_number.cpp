// Number and currency formatting in en-KE through ICU's number formatter.

#include "ui/core/money/intl.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <unicode/locid.h>
#include <unicode/numberformatter.h>
#include <unicode/unistr.h>
#include <unordered_map>

namespace vx::money {
namespace {

using icu::number::LocalizedNumberFormatter;
using icu::number::NumberFormatter;
using icu::number::Precision;

// Also keeps both digit characters of the cache key within 'a' to 'u' ('a' + 20).
constexpr int kMaxFractionDigits = 20;
// Distinct (currency, digits) combinations in use are few; the bound only guards against a caller
// that varies them without limit.
constexpr std::size_t kMaxCachedFormatters = 64;
// Far more digits than any amount has.
constexpr std::size_t kMaxDecimalLength = 64;

struct FractionDigits {
  int min;
  int max;
};

// The minimum is settled first and then becomes the lower bound for the maximum, so std::clamp
// never receives crossed bounds, which would be undefined. The pair (3, 1) gives 3..3 and (-4, 99)
// gives 0..20.
FractionDigits clampDigits(int min, int max) {
  min = std::clamp(min, 0, kMaxFractionDigits);
  max = std::clamp(max, min, kMaxFractionDigits);
  return {min, max};
}

// Upper-cased code, or nothing when the text is not three ASCII letters.
std::optional<std::array<char16_t, 4>> currencyCode(std::string_view text) {
  if (text.size() != 3) return std::nullopt;
  // Zero-filled, and only three elements are written below, so the fourth stays the terminator
  // that cachedFormatter needs when it reads the code as a C string.
  std::array<char16_t, 4> code{};
  for (std::size_t i = 0; i < 3; ++i) {
    char c = text[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    // Plain range checks do not depend on the C locale; bytes of non-ASCII characters fall outside
    // them.
    if (c < 'A' || c > 'Z') return std::nullopt;
    code[i] = static_cast<char16_t>(c);
  }
  return code;
}

const icu::Locale& locale() {
  thread_local const icu::Locale enKE("en", "KE");
  return enKE;
}

LocalizedNumberFormatter baseFormatter(FractionDigits digits) {
  return NumberFormatter::withLocale(locale())
      .precision(Precision::minMaxFraction(digits.min, digits.max))
      .roundingMode(UNUM_ROUND_HALFUP);
}

// Formatter for a currency code (three upper-case letters) or, with an empty code, a plain number.
const LocalizedNumberFormatter* cachedFormatter(const char16_t* code, FractionDigits digits) {
  thread_local std::unordered_map<std::u16string, LocalizedNumberFormatter> cache;
  // KES with 2..2 digits gives the key "KES/cc"; a plain number with 0..3 gives "/ad".
  std::u16string key = code;
  key += u'/';
  key += static_cast<char16_t>(u'a' + digits.min);
  key += static_cast<char16_t>(u'a' + digits.max);
  if (auto it = cache.find(key); it != cache.end()) return &it->second;

  LocalizedNumberFormatter formatter = baseFormatter(digits);
  if (*code != u'\0') {
    UErrorCode status = U_ZERO_ERROR;
    icu::CurrencyUnit unit(code, status);
    if (U_FAILURE(status)) return nullptr;
    formatter = formatter.unit(unit);
  }
  // Clearing before the insertion keeps the new entry, but destroys every formatter handed out
  // earlier on this thread.
  if (cache.size() >= kMaxCachedFormatters) cache.clear();
  return &cache.emplace(std::move(key), std::move(formatter)).first->second;
}

std::optional<std::string> toUtf8(const icu::number::FormattedNumber& formatted,
                                  UErrorCode& status) {
  icu::UnicodeString text = formatted.toString(status);
  if (U_FAILURE(status)) return std::nullopt;
  std::string out;
  text.toUTF8String(out);
  return out;
}

} // namespace

// Failure shows as empty text here, whereas the currency functions return nullopt.
std::string formatNumber(double value, int minFractionDigits, int maxFractionDigits) {
  if (!std::isfinite(value)) return {};
  const auto* formatter = cachedFormatter(u"", clampDigits(minFractionDigits, maxFractionDigits));
  if (formatter == nullptr) return {};
  UErrorCode status = U_ZERO_ERROR;
  // The comparison also holds for -0.0, which is thus shown as "0".
  auto formatted = formatter->formatDouble(value == 0 ? 0.0 : value, status);
  if (U_FAILURE(status)) return {};
  return toUtf8(formatted, status).value_or(std::string());
}

// An empty result lets the caller choose a substitute: formatKESValue then writes the currency
// text itself in front of the plain number.
std::optional<std::string> formatCurrency(double amount, std::string_view currency,
                                          int minFractionDigits, int maxFractionDigits) {
  if (!std::isfinite(amount)) return std::nullopt;
  auto code = currencyCode(currency);
  if (!code) return std::nullopt;
  const auto* formatter =
      cachedFormatter(code->data(), clampDigits(minFractionDigits, maxFractionDigits));
  if (formatter == nullptr) return std::nullopt;
  UErrorCode status = U_ZERO_ERROR;
  // 0.0 also turns a negative zero into a plain zero, so no "-Ksh 0" is shown.
  auto formatted = formatter->formatDouble(amount == 0 ? 0.0 : amount, status);
  if (U_FAILURE(status)) return std::nullopt;
  return toUtf8(formatted, status);
}

// The digits go to ICU as text and never pass through a double, so large amounts keep their cents.
// formatKES feeds it the output of centsToDecimal. Malformed text such as "12abc" is not screened
// here but reported by ICU through the status.
std::optional<std::string> formatCurrencyDecimal(std::string_view decimal,
                                                 std::string_view currency, int minFractionDigits,
                                                 int maxFractionDigits) {
  auto code = currencyCode(currency);
  if (!code || decimal.empty() || decimal.size() > kMaxDecimalLength) return std::nullopt;
  const auto* formatter =
      cachedFormatter(code->data(), clampDigits(minFractionDigits, maxFractionDigits));
  if (formatter == nullptr) return std::nullopt;
  UErrorCode status = U_ZERO_ERROR;
  // A string_view need not be null-terminated, hence the explicit length; the limit checked above
  // makes the narrowing cast lossless.
  auto formatted = formatter->formatDecimal(
      icu::StringPiece(decimal.data(), static_cast<int32_t>(decimal.size())), status);
  if (U_FAILURE(status)) return std::nullopt;
  return toUtf8(formatted, status);
}

} // namespace vx::money
