/*
 * Converts between milliseconds since 1970 in UTC and ISO 8601 text, using its own calendar
 * arithmetic and neither the C library's time zone nor its locale. Writing splits the number into
 * days and a remainder and turns the days into a date. Reading walks the text once from left to
 * right with a small cursor, checks ranges, and turns the date back into days.
 */
#include "sandbox/time_text.h"

#include <cctype>
#include <fmt/format.h>

namespace vx::sandbox {
namespace {

// Days since 1970-01-01 of a proleptic Gregorian date (Howard Hinnant's algorithm).
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  // January and February count to the year before, which puts the leap day at the end of the
  // counted year.
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // For 1970-01-01 the year is 1969, era 4 and doe 135080: 584388 + 135080 - 719468 = 0.
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

struct Civil {
  std::int64_t y;
  unsigned m, d;
};

Civil civilFromDays(std::int64_t z) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  return {y + (m <= 2), m, d};
}

class Reader {
public:
  explicit Reader(std::string_view s) : s_(s) {}
  // Needs exactly n digits. On failure the position may already have moved, so callers give up or
  // treat the field as absent.
  bool digits(int n, int& out) {
    out = 0;
    for (int i = 0; i < n; ++i) {
      if (pos_ >= s_.size() || !std::isdigit(static_cast<unsigned char>(s_[pos_]))) return false;
      out = out * 10 + (s_[pos_++] - '0');
    }
    return true;
  }
  bool accept(char c) {
    if (pos_ < s_.size() && s_[pos_] == c) {
      ++pos_;
      return true;
    }
    return false;
  }
  bool atEnd() const { return pos_ == s_.size(); }
  // Gives a null character at the end, which is no digit or sign and so stops the loops that look
  // ahead.
  char peek() const { return pos_ < s_.size() ? s_[pos_] : '\0'; }
  void skip() { ++pos_; }

private:
  std::string_view s_;
  std::size_t pos_ = 0;
};

} // namespace

std::string isoFromMillis(std::int64_t ms) {
  // Rounds down for times before 1970 too: -1 gives day -1 and rest 86399999, that is
  // 1969-12-31T23:59:59.999Z.
  std::int64_t days = ms >= 0 ? ms / 86400000 : (ms - 86399999) / 86400000;
  std::int64_t rest = ms - days * 86400000;
  Civil c = civilFromDays(days);
  return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:03}Z", c.y, c.m, c.d, rest / 3600000,
                     rest / 60000 % 60, rest / 1000 % 60, rest % 1000);
}

std::optional<std::int64_t> millisFromIso(std::string_view text) {
  Reader r(text);
  int y, mo, d, h = 0, mi = 0, s = 0, frac = 0;
  if (!r.digits(4, y) || !r.accept('-') || !r.digits(2, mo) || !r.accept('-') || !r.digits(2, d))
    return std::nullopt;
  if (mo < 1 || mo > 12 || d < 1 || d > 31) return std::nullopt;
  std::int64_t offsetMin = 0;
  if (!r.atEnd()) {
    if (!r.accept('T') && !r.accept(' ')) return std::nullopt;
    if (!r.digits(2, h) || !r.accept(':') || !r.digits(2, mi)) return std::nullopt;
    if (r.accept(':')) {
      if (!r.digits(2, s)) return std::nullopt;
      if (r.accept('.')) {
        // Each digit weighs a tenth of the last: ".5" gives 500 and ".1239" gives 123, as the
        // fourth digit's weight is 0.
        int scale = 100, digit;
        if (!std::isdigit(static_cast<unsigned char>(r.peek()))) return std::nullopt;
        while (std::isdigit(static_cast<unsigned char>(r.peek()))) {
          r.digits(1, digit);
          frac += digit * scale;
          scale /= 10;
        }
      }
    }
    if (r.accept('Z')) {
    } else if (r.peek() == '+' || r.peek() == '-') {
      int sign = r.peek() == '-' ? -1 : 1, oh, om = 0;
      r.skip();
      if (!r.digits(2, oh)) return std::nullopt;
      // Colon and minutes are both optional: "+03:00", "+0300" and "+03" all give 180.
      r.accept(':');
      r.digits(2, om);
      offsetMin = sign * (oh * 60 + om);
    }
    if (!r.atEnd() || h > 23 || mi > 59 || s > 60) return std::nullopt;
  }
  std::int64_t days = daysFromCivil(y, static_cast<unsigned>(mo), static_cast<unsigned>(d));
  // The offset is subtracted to reach UTC, so 12:00+03:00 becomes 09:00Z. A second of 60 runs into
  // the next minute.
  return ((days * 24 + h) * 60 + mi - offsetMin) * 60000 + s * 1000 + frac;
}

} // namespace vx::sandbox
