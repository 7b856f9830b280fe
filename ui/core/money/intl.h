#pragma once

// Numbers, amounts and dates in the en-KE locale, the way the screens show them. Everything goes
// through ICU; formatters are built once per thread and reused, since building one is slow.
// Dates are shown in the process time zone (TZ; Africa/Nairobi for the shop). Input that cannot be
// formatted gives empty text, never an exception.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vx::money {

// Milliseconds since the Unix epoch.
using EpochMillis = std::int64_t;

// Grouped decimal: formatNumber(1234.5) -> "1,234.5". Fraction digits are clamped to 0..20 and the
// maximum is raised to the minimum. Halves round away from zero, as the web view's number
// formatting does. Non-finite values give "".
std::string formatNumber(double value, int minFractionDigits = 0, int maxFractionDigits = 3);

// Currency amount in en-KE: formatCurrency(1500, "KES") -> "Ksh\u00A01,500". The code is three
// ASCII letters in either case; well-formed codes without locale data print with the code itself
// ("XYZ\u00A01"). Gives nullopt for a malformed code or a non-finite amount so that the caller
// can fall back to text of its own.
std::optional<std::string> formatCurrency(double amount, std::string_view currency,
                                          int minFractionDigits = 0, int maxFractionDigits = 2);
// The same for an exact decimal text ("-1234.50", no grouping or exponent), so that amounts held
// in cents are never rounded through binary floating point.
std::optional<std::string> formatCurrencyDecimal(std::string_view decimal,
                                                 std::string_view currency, int minFractionDigits,
                                                 int maxFractionDigits);

// Reads an ISO 8601 timestamp: "2025-12-15T11:03:09Z", with fractional seconds (cut to
// milliseconds), with an offset ("+03:00", "+0300", "+03") or none (then local time), with a space
// instead of 'T', with the seconds left out, or a date alone (midnight UTC, as the web view reads
// it). Gives nullopt for anything else, including out-of-range fields.
std::optional<EpochMillis> parseIsoTimestamp(std::string_view text);

// Each formatter takes epoch milliseconds or ISO 8601 text; text that does not parse, and instants
// beyond ±8.64e15 ms, give "". Examples are 2025-12-15T11:03:09Z in Africa/Nairobi.

// "15/12/2025, 14:03"
std::string formatShortDateTime(EpochMillis ms);
std::string formatShortDateTime(std::string_view iso);

// "15/12/2025, 14:03:09": the locale's default date and time, as toLocaleString gives.
std::string formatDateTime(EpochMillis ms);
std::string formatDateTime(std::string_view iso);

// "15/12/2025": the locale's default date, as toLocaleDateString gives.
std::string formatShortDate(EpochMillis ms);
std::string formatShortDate(std::string_view iso);

// "15 Dec 2025"; the day always has two digits ("05 Dec 2025").
std::string formatDayMonthYear(EpochMillis ms);
std::string formatDayMonthYear(std::string_view iso);

// "15 Dec"; "5 Dec" for a single-digit day.
std::string formatDayMonth(EpochMillis ms);
std::string formatDayMonth(std::string_view iso);

// "Mon, 15 Dec", or "Mon, 15 Dec 2025" with the year.
std::string formatWeekdayDayMonth(EpochMillis ms, bool withYear = false);
std::string formatWeekdayDayMonth(std::string_view iso, bool withYear = false);

// "14:03" (24-hour clock).
std::string formatTime(EpochMillis ms);
std::string formatTime(std::string_view iso);

} // namespace vx::money
