// Dates and times in en-KE through ICU, in the process time zone, and the ISO 8601 reader.

#include "ui/core/money/intl.h"

#include <array>
#include <chrono>
#include <memory>
#include <string>
#include <unicode/dtptngen.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

namespace vx::money {
namespace {

// The range of instants the web view's dates cover.
constexpr EpochMillis kMaxAbsMillis = 8'640'000'000'000'000;

// Each kind is a skeleton that ICU turns into the locale's pattern, as the web view does for the
// matching date options.
enum class DateStyle {
  // The order of these values is the order of kSkeletons, which is indexed by them.
  ShortDateTime,
  DateTime,
  ShortDate,
  DayMonthYear,
  DayMonth,
  WeekdayDayMonth,
  WeekdayDayMonthYear,
  Time,
  // Not a style: it gives the number of styles and has to stay last.
  Count,
};

// A new style needs its skeleton at the same position; with one too few, the last entry would be a
// null pointer. In a skeleton "j" asks for the locale's own hour cycle, while "HH" demands the
// 24-hour clock.
constexpr std::array<const char16_t*, static_cast<std::size_t>(DateStyle::Count)> kSkeletons = {
    u"yMdjm",    // 15/12/2025, 14:03
    u"yMdjms",   // 15/12/2025, 14:03:09
    u"yMd",      // 15/12/2025
    u"ddMMMy",   // 15 Dec 2025
    u"dMMM",     // 15 Dec
    u"EEEdMMM",  // Mon, 15 Dec
    u"EEEdMMMy", // Mon, 15 Dec 2025
    u"HHmm",     // 14:03
};

// Builds the formatter for a style on its first use in a thread and keeps it. The cache is per
// thread because an ICU date formatter must not be used by several threads at once. The pointer
// belongs to the cache, so callers do not free it or pass it to another thread.
const icu::DateFormat* formatterFor(DateStyle style) {
  thread_local std::array<std::unique_ptr<icu::DateFormat>, kSkeletons.size()> cache;
  auto& slot = cache[static_cast<std::size_t>(style)];
  if (slot) return slot.get();

  const icu::Locale locale("en", "KE");
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::DateTimePatternGenerator> generator(
      icu::DateTimePatternGenerator::createInstance(locale, status));
  if (U_FAILURE(status) || !generator) return nullptr;
  // The skeleton only names the fields; ICU chooses their order and separators for the locale.
  icu::UnicodeString pattern = generator->getBestPattern(
      icu::UnicodeString(kSkeletons[static_cast<std::size_t>(style)]), status);
  if (U_FAILURE(status)) return nullptr;
  // Takes the default time zone (from TZ) as it is when the formatter is built.
  auto formatter = std::make_unique<icu::SimpleDateFormat>(pattern, locale, status);
  if (U_FAILURE(status)) return nullptr;
  // Filled only on success, so after a failure the next call tries to build again.
  slot = std::move(formatter);
  return slot.get();
}

std::string format(DateStyle style, EpochMillis ms) {
  // Inside this range the conversion to UDate, a double, is exact, since 8.64e15 is below 2^53.
  if (ms > kMaxAbsMillis || ms < -kMaxAbsMillis) return {};
  const icu::DateFormat* formatter = formatterFor(style);
  if (formatter == nullptr) return {};
  icu::UnicodeString text;
  formatter->format(static_cast<UDate>(ms), text);
  std::string out;
  text.toUTF8String(out);
  return out;
}

std::string format(DateStyle style, std::string_view iso) {
  auto ms = parseIsoTimestamp(iso);
  return ms ? format(style, *ms) : std::string();
}

// Reads the ISO 8601 fields left to right; every read fails without moving on a mismatch.
class IsoReader {
public:
  explicit IsoReader(std::string_view text) : text_(text) {}

  bool atEnd() const { return pos_ == text_.size(); }
  bool peek(char c) const { return pos_ < text_.size() && text_[pos_] == c; }

  bool accept(char c) {
    if (!peek(c)) return false;
    ++pos_;
    return true;
  }

  // Hands back the character found, which lets the caller tell "+" from "-".
  bool acceptAny(std::string_view chars, char& got) {
    if (pos_ >= text_.size() || chars.find(text_[pos_]) == std::string_view::npos) return false;
    got = text_[pos_++];
    return true;
  }

  // Reads exactly count digits, and writes value only on success. pos_ never passes the end of the
  // text, so the unsigned subtraction cannot wrap.
  bool digits(std::size_t count, int& value) {
    if (text_.size() - pos_ < count) return false;
    int v = 0;
    for (std::size_t i = 0; i < count; ++i) {
      char c = text_[pos_ + i];
      if (c < '0' || c > '9') return false;
      v = v * 10 + (c - '0');
    }
    pos_ += count;
    value = v;
    return true;
  }

  bool isDigit() const { return pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9'; }

  // One or more digits read as a fraction of a second, cut to milliseconds.
  bool fractionMillis(int& millis) {
    if (!isDigit()) return false;
    int value = 0;
    // The weight goes 100, 10, 1 and then 0: "5" gives 500, and "1239" gives 100 + 20 + 3 = 123.
    // Digits after the third are passed over without rounding but still consumed, so that the zone
    // can be read next.
    int scale = 100;
    while (isDigit()) {
      if (scale > 0) {
        value += (text_[pos_] - '0') * scale;
        scale /= 10;
      }
      ++pos_;
    }
    millis = value;
    return true;
  }

private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

// UTC offset of the process time zone at a local wall-clock time.
std::optional<EpochMillis> localToUtc(EpochMillis localMillis) {
  // Taken once per thread, so a later change of the default zone is not seen here.
  thread_local std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createDefault());
  if (!zone) return std::nullopt;
  int32_t raw = 0;
  int32_t dst = 0;
  UErrorCode status = U_ZERO_ERROR;
  // The true argument says that the given time is local, not UTC. In Nairobi raw is three hours
  // and dst is 0, so 14:03 becomes 11:03.
  zone->getOffset(static_cast<UDate>(localMillis), true, raw, dst, status);
  if (U_FAILURE(status)) return std::nullopt;
  return localMillis - raw - dst;
}

} // namespace

std::optional<EpochMillis> parseIsoTimestamp(std::string_view text) {
  IsoReader in(text);
  int year = 0, month = 0, day = 0;
  // The field widths are fixed: "2025-1-5" is refused.
  if (!in.digits(4, year) || !in.accept('-') || !in.digits(2, month) || !in.accept('-') ||
      !in.digits(2, day))
    return std::nullopt;
  const std::chrono::year_month_day date{std::chrono::year(year),
                                         std::chrono::month(static_cast<unsigned>(month)),
                                         std::chrono::day(static_cast<unsigned>(day))};
  // Rejects days that do not exist, such as 2025-02-30, before the conversion to a day count.
  if (!date.ok()) return std::nullopt;
  const EpochMillis dayMillis =
      std::chrono::sys_days(date).time_since_epoch().count() * EpochMillis{86'400'000};
  // A date alone is midnight UTC.
  if (in.atEnd()) return dayMillis;

  char separator = 0;
  if (!in.acceptAny("Tt ", separator)) return std::nullopt;
  int hour = 0, minute = 0, second = 0, millis = 0;
  if (!in.digits(2, hour) || !in.accept(':') || !in.digits(2, minute)) return std::nullopt;
  // Seconds may be missing, but a fraction is read only after them: in "11:03.5" the point is left
  // over and fails the sign test further down.
  if (in.accept(':')) {
    if (!in.digits(2, second)) return std::nullopt;
    char point = 0;
    // A point or comma must be followed by at least one digit.
    if (in.acceptAny(".,", point) && !in.fractionMillis(millis)) return std::nullopt;
  }
  // The digit reader accepts 00 to 99, so ranges are checked here. 24:00 and a leap second of 60
  // are refused.
  if (hour > 23 || minute > 59 || second > 59) return std::nullopt;
  const EpochMillis wallMillis =
      dayMillis + ((hour * 60 + minute) * 60 + second) * EpochMillis{1000} + millis;

  // Without a zone the text is local time, unlike a date alone.
  if (in.atEnd()) return localToUtc(wallMillis);
  if (in.accept('Z') || in.accept('z'))
    return in.atEnd() ? std::optional(wallMillis) : std::nullopt;

  char sign = 0;
  if (!in.acceptAny("+-", sign)) return std::nullopt;
  int offsetHours = 0, offsetMinutes = 0;
  if (!in.digits(2, offsetHours)) return std::nullopt;
  // "+03" ends here. Otherwise two minute digits must follow, with or without a colon, so "+03:"
  // is refused.
  if (!in.atEnd()) {
    in.accept(':');
    if (!in.digits(2, offsetMinutes)) return std::nullopt;
  }
  if (!in.atEnd() || offsetHours > 23 || offsetMinutes > 59) return std::nullopt;
  const EpochMillis offset = (offsetHours * 60 + offsetMinutes) * EpochMillis{60'000};
  // An offset ahead of UTC is subtracted: 14:03:09+03:00 less 10,800,000 ms is 11:03:09 UTC.
  return sign == '+' ? wallMillis - offset : wallMillis + offset;
}

std::string formatShortDateTime(EpochMillis ms) {
  return format(DateStyle::ShortDateTime, ms);
}
std::string formatShortDateTime(std::string_view iso) {
  return format(DateStyle::ShortDateTime, iso);
}

std::string formatDateTime(EpochMillis ms) {
  return format(DateStyle::DateTime, ms);
}
std::string formatDateTime(std::string_view iso) {
  return format(DateStyle::DateTime, iso);
}

std::string formatShortDate(EpochMillis ms) {
  return format(DateStyle::ShortDate, ms);
}
// A date alone is read as midnight UTC but shown in the process time zone, so in a zone behind UTC
// "2025-12-15" appears as 14/12/2025.
std::string formatShortDate(std::string_view iso) {
  return format(DateStyle::ShortDate, iso);
}

std::string formatDayMonthYear(EpochMillis ms) {
  return format(DateStyle::DayMonthYear, ms);
}
std::string formatDayMonthYear(std::string_view iso) {
  return format(DateStyle::DayMonthYear, iso);
}

std::string formatDayMonth(EpochMillis ms) {
  return format(DateStyle::DayMonth, ms);
}
std::string formatDayMonth(std::string_view iso) {
  return format(DateStyle::DayMonth, iso);
}

std::string formatWeekdayDayMonth(EpochMillis ms, bool withYear) {
  // The year needs a skeleton of its own, since ICU places it by the locale's pattern and it is
  // not simply appended.
  return format(withYear ? DateStyle::WeekdayDayMonthYear : DateStyle::WeekdayDayMonth, ms);
}
std::string formatWeekdayDayMonth(std::string_view iso, bool withYear) {
  return format(withYear ? DateStyle::WeekdayDayMonthYear : DateStyle::WeekdayDayMonth, iso);
}

std::string formatTime(EpochMillis ms) {
  // Uses the "HHmm" skeleton, so the hour stays on the 24-hour clock whatever the locale prefers.
  return format(DateStyle::Time, ms);
}
std::string formatTime(std::string_view iso) {
  return format(DateStyle::Time, iso);
}

} // namespace vx::money
