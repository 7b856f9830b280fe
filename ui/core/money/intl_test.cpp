/*
 * Pins down the number, currency, timestamp and date functions of the money module by comparing
 * their results with literal en-KE text and fixed instants. Larger sets of inputs sit in tables
 * walked by a loop, and each failure message names the input concerned. The same few instants
 * serve both the parsing test and the formatting tests, so one moment is checked in both
 * directions. Expected clock times are Nairobi times: the tests that contain them first assert
 * that TZ is Africa/Nairobi and stop there otherwise.
 */
#include "ui/core/money/intl.h"

#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>
#include <limits>
#include <string>

namespace vx::money {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// 2025-12-15T11:03:09Z, a Monday: 14:03:09 in Nairobi.
constexpr EpochMillis kMonday = 1765796589000;
// 2025-12-05T06:07:08Z, a Friday with a one-digit day: 09:07:08 in Nairobi.
constexpr EpochMillis kFriday = 1764914828000;
// 2025-09-05T06:07:08Z: September is "Sept" in en-KE.
constexpr EpochMillis kSeptember = 1757052428000;
// 2025-12-15T22:30:00Z: already 16 December in Nairobi.
constexpr EpochMillis kLateMonday = 1765837800000;

// Lets expectations be typed with ordinary spaces although the formatter puts U+00A0 between
// currency and number. Every space is replaced, so it suits only text in which no ordinary space
// is expected.
std::string nbsp(std::string text) {
  // The replacement is two bytes long, so the search resumes just behind it.
  for (auto at = text.find(' '); at != std::string::npos; at = text.find(' ', at + 2))
    text.replace(at, 1, "\xC2\xA0");
  return text;
}

TEST(FormatNumber, GroupsThousandsWithTheGivenFractionDigits) {
  struct Case {
    double value;
    int minDigits;
    int maxDigits;
    const char* text;
  };
  // 0.125 and 2.5 are exact in binary, so these rows test real ties and not values slightly off
  // the half. 999.9999 rounds up into a new thousands group, which shows that grouping follows
  // rounding.
  const Case cases[] = {
      {1234.5, 0, 3, "1,234.5"},
      {1234567.891, 0, 2, "1,234,567.89"},
      {-1234567.891, 0, 2, "-1,234,567.89"},
      {1, 2, 2, "1.00"},
      {0.125, 0, 2, "0.13"}, // halves away from zero
      {2.5, 0, 0, "3"},
      {-2.5, 0, 0, "-3"},
      {999.9999, 0, 3, "1,000"},
      {-0.0, 0, 2, "0"},
      {1.5, 3, 1, "1.500"}, // the maximum follows the minimum
      {1.5, -4, 99, "1.5"}, // out-of-range digits are clamped
      {kNaN, 0, 2, ""},
      {kInf, 0, 2, ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(formatNumber(c.value, c.minDigits, c.maxDigits), c.text)
        << c.value << " " << c.minDigits << ".." << c.maxDigits;
  // Without digit arguments the defaults apply, and they cut this value to three decimals.
  EXPECT_EQ(formatNumber(1234.5678), "1,234.568");
}

TEST(FormatCurrency, FormatsDocumentAmounts) {
  EXPECT_EQ(formatCurrency(1500, "KES"), nbsp("Ksh 1,500"));
  EXPECT_EQ(formatCurrency(1234.5, "KES"), nbsp("Ksh 1,234.5"));
  EXPECT_EQ(formatCurrency(1234.5, "KES", 2, 2), nbsp("Ksh 1,234.50"));
  // The lower-case code must give the same text as "KES", and the minus sign stands before the
  // symbol.
  EXPECT_EQ(formatCurrency(-1234.5, "kes", 2, 2), nbsp("-Ksh 1,234.50"));
  EXPECT_EQ(formatCurrency(-0.0, "KES"), nbsp("Ksh 0"));
  // This symbol is followed directly by the number, so there is no space to convert.
  EXPECT_EQ(formatCurrency(19.99, "USD"), "US$19.99");
  // Any three letters pass the code check; a code without a symbol is shown as itself.
  EXPECT_EQ(formatCurrency(1, "XYZ"), nbsp("XYZ 1"));
}

// Covers both ways a code is refused. "KESS" and the umlaut text, which is four bytes long, fail
// on length; "K1S" and "KE " have three bytes but contain something other than a letter.
TEST(FormatCurrency, ReportsWhatItCannotFormat) {
  for (const char* code : {"", "K", "KE", "KESS", "K1S", "KE ", "\xC3\x84UR"})
    EXPECT_EQ(formatCurrency(1500, code), std::nullopt) << "code \"" << code << '"';
  EXPECT_EQ(formatCurrency(kNaN, "KES"), std::nullopt);
  EXPECT_EQ(formatCurrency(kInf, "KES"), std::nullopt);
}

// The first amount is 2^53 - 1 cents written as decimal text. In "-2.50" the trailing zero goes
// because the minimum is 0 digits. "12abc" passes the length check and is refused by ICU, while
// "K1" is refused before any formatting.
TEST(FormatCurrencyDecimal, KeepsEveryDigitOfTheText) {
  EXPECT_EQ(formatCurrencyDecimal("90071992547409.91", "KES", 2, 2),
            nbsp("Ksh 90,071,992,547,409.91"));
  EXPECT_EQ(formatCurrencyDecimal("-2.50", "KES", 0, 2), nbsp("-Ksh 2.5"));
  EXPECT_EQ(formatCurrencyDecimal("", "KES", 0, 2), std::nullopt);
  EXPECT_EQ(formatCurrencyDecimal("12abc", "KES", 0, 2), std::nullopt);
  EXPECT_EQ(formatCurrencyDecimal("12", "K1", 0, 2), std::nullopt);
}

TEST(ParseIsoTimestamp, ReadsTheFormsTheBackendSends) {
  // Local times need the shop's zone; ctest runs every test with it.
  ASSERT_STREQ(std::getenv("TZ"), "Africa/Nairobi");
  struct Case {
    const char* text;
    // nullopt marks text that must be refused. It has to differ from 0 and -1, which are valid
    // instants at and just before the epoch.
    std::optional<EpochMillis> ms;
  };
  // Offsets are subtracted to reach UTC: 14:03:09+03:00 and 08:33:09-02:30 are both 11:03:09Z.
  // Missing seconds count as zero, hence 9000 ms less than kMonday. A date alone is read as UTC,
  // but a date with a time and no offset as local time. Most refused rows break a single rule,
  // such as a one-digit offset hour, a trailing space or a day the month lacks.
  const Case cases[] = {
      {"2025-12-15T11:03:09Z", kMonday},
      {"2025-12-15T11:03:09.123Z", kMonday + 123},
      {"2025-12-15T11:03:09.1Z", kMonday + 100},
      {"2025-12-15T11:03:09.123456789Z", kMonday + 123}, // cut to milliseconds
      {"2025-12-15T11:03:09,5Z", kMonday + 500},
      {"2025-12-15T14:03:09+03:00", kMonday},
      {"2025-12-15T14:03:09.123+03:00", kMonday + 123},
      {"2025-12-15T14:03:09+0300", kMonday},
      {"2025-12-15T14:03:09+03", kMonday},
      {"2025-12-15T08:33:09-02:30", kMonday},
      {"2025-12-15T11:03:09+00:00", kMonday},
      {"2025-12-15 11:03:09Z", kMonday},
      {"2025-12-15t11:03:09z", kMonday},
      {"2025-12-15T11:03Z", kMonday - 9000},
      {"2025-12-15T14:03:09", kMonday}, // no offset: Nairobi time
      {"2025-12-15", 1765756800000},    // a date alone: midnight UTC
      {"2024-02-29T00:00:00Z", 1709164800000},
      {"1970-01-01T00:00:00Z", 0},
      {"1969-12-31T23:59:59.999Z", -1},
      {"9999-12-31T23:59:59.999Z", 253402300799999},
      {"", std::nullopt},
      {"garbage", std::nullopt},
      {"2025-12-15T", std::nullopt},
      {"2025-12-15T11", std::nullopt},
      {"2025-12-15T11:03:09.Z", std::nullopt},
      {"2025-12-15T11:03:09ZZ", std::nullopt},
      {"2025-12-15T11:03:09+3:00", std::nullopt},
      {"2025-12-15T11:03:09+03:0", std::nullopt},
      {"2025-12-15T11:03:09 ", std::nullopt},
      {" 2025-12-15T11:03:09Z", std::nullopt},
      {"2025-13-01T00:00:00Z", std::nullopt},
      {"2025-02-29T00:00:00Z", std::nullopt},
      {"2025-12-32T00:00:00Z", std::nullopt},
      {"2025-12-15T24:00:00Z", std::nullopt},
      {"2025-12-15T11:60:00Z", std::nullopt},
      {"2025-12-15T11:03:60Z", std::nullopt},
      {"2025-12-15T11:03:09+24:00", std::nullopt},
      {"25-12-15T11:03:09Z", std::nullopt},
      {"2025/12/15", std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(parseIsoTimestamp(c.text), c.ms) << c.text;
}

// One instant with the text expected from each formatter. The rows are filled by position and the
// text fields share one type, so a swapped pair would compile and only show up as a failing test.
struct DateCase {
  EpochMillis ms;
  const char* shortDateTime;
  const char* dateTime;
  const char* shortDate;
  // The day has two digits in this form ("05 Dec 2025") but not in dayMonth ("5 Dec").
  const char* dayMonthYear;
  const char* dayMonth;
  const char* weekdayDayMonth;
  const char* weekdayDayMonthYear;
  const char* time;
};

TEST(DateFormats, ShowNairobiTimeInEnKE) {
  // An assertion, not an expectation: in another zone nearly every row below would fail and hide
  // the real cause.
  ASSERT_STREQ(std::getenv("TZ"), "Africa/Nairobi");
  // kLateMonday is 22:30 UTC, so adding three hours moves date and weekday on to Tuesday the 16th
  // at 01:30.
  const DateCase cases[] = {
      {kMonday, "15/12/2025, 14:03", "15/12/2025, 14:03:09", "15/12/2025", "15 Dec 2025", "15 Dec",
       "Mon, 15 Dec", "Mon, 15 Dec 2025", "14:03"},
      {kFriday, "05/12/2025, 09:07", "05/12/2025, 09:07:08", "05/12/2025", "05 Dec 2025", "5 Dec",
       "Fri, 5 Dec", "Fri, 5 Dec 2025", "09:07"},
      {kSeptember, "05/09/2025, 09:07", "05/09/2025, 09:07:08", "05/09/2025", "05 Sept 2025",
       "5 Sept", "Fri, 5 Sept", "Fri, 5 Sept 2025", "09:07"},
      {kLateMonday, "16/12/2025, 01:30", "16/12/2025, 01:30:00", "16/12/2025", "16 Dec 2025",
       "16 Dec", "Tue, 16 Dec", "Tue, 16 Dec 2025", "01:30"},
  };
  for (const auto& c : cases) {
    // Adds the instant to any failure in this pass, since the expectations below do not say which
    // row they belong to.
    SCOPED_TRACE(c.ms);
    EXPECT_EQ(formatShortDateTime(c.ms), c.shortDateTime);
    EXPECT_EQ(formatDateTime(c.ms), c.dateTime);
    EXPECT_EQ(formatShortDate(c.ms), c.shortDate);
    EXPECT_EQ(formatDayMonthYear(c.ms), c.dayMonthYear);
    EXPECT_EQ(formatDayMonth(c.ms), c.dayMonth);
    EXPECT_EQ(formatWeekdayDayMonth(c.ms), c.weekdayDayMonth);
    EXPECT_EQ(formatWeekdayDayMonth(c.ms, true), c.weekdayDayMonthYear);
    EXPECT_EQ(formatTime(c.ms), c.time);
  }
}

// The overloads that take text must give what the instant overloads give for the same moment. The
// inputs include a fraction of a second, which is dropped, an explicit offset, and a time that
// falls on the next day in Nairobi.
TEST(DateFormats, TakeIsoText) {
  ASSERT_STREQ(std::getenv("TZ"), "Africa/Nairobi");
  EXPECT_EQ(formatShortDateTime("2025-12-15T11:03:09Z"), "15/12/2025, 14:03");
  EXPECT_EQ(formatDateTime("2025-12-15T11:03:09.500Z"), "15/12/2025, 14:03:09");
  EXPECT_EQ(formatShortDate("2025-12-15T22:30:00Z"), "16/12/2025");
  EXPECT_EQ(formatDayMonthYear("2025-12-05T06:07:08Z"), "05 Dec 2025");
  EXPECT_EQ(formatDayMonth("2025-12-15T14:03:09+03:00"), "15 Dec");
  EXPECT_EQ(formatWeekdayDayMonth("2025-12-15T11:03:09Z"), "Mon, 15 Dec");
  EXPECT_EQ(formatWeekdayDayMonth("2025-12-15T11:03:09Z", true), "Mon, 15 Dec 2025");
  EXPECT_EQ(formatTime("2025-12-15T11:03:09Z"), "14:03");
}

TEST(DateFormats, GiveEmptyTextForWhatIsNotAnInstant) {
  // "15/12/2025" is what formatShortDate produces, yet it is not accepted as input.
  for (const char* text : {"", "not a date", "2025-02-30T00:00:00Z", "15/12/2025"}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(formatShortDateTime(text), "");
    EXPECT_EQ(formatDateTime(text), "");
    EXPECT_EQ(formatShortDate(text), "");
    EXPECT_EQ(formatDayMonthYear(text), "");
    EXPECT_EQ(formatDayMonth(text), "");
    EXPECT_EQ(formatWeekdayDayMonth(text, true), "");
    EXPECT_EQ(formatTime(text), "");
  }
  // The last value is one millisecond past 100,000,000 days after the epoch, the largest instant
  // an ECMAScript date can hold.
  for (EpochMillis ms :
       {std::numeric_limits<EpochMillis>::max(), std::numeric_limits<EpochMillis>::min(),
        EpochMillis{8'640'000'000'000'001}}) {
    SCOPED_TRACE(ms);
    EXPECT_EQ(formatDateTime(ms), "");
    EXPECT_EQ(formatTime(ms), "");
  }
  // The limit itself is still formatted. It is midnight UTC, 03:00 in Nairobi, so the day is the
  // same in both.
  EXPECT_EQ(formatDayMonthYear(EpochMillis{8'640'000'000'000'000}), "13 Sept 275760");
}

} // namespace
} // namespace vx::money
