/*
 * Converts text between UTF-8 and code points for the receipt, using ICU for decoding, case and
 * character classes. Control characters are removed on the way in, while the encoders write
 * whatever code points they are given.
 */
#include "ui/printing/receipt/receipt_text.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace vx::printing {

std::u32string printableText(std::string_view utf8) {
  std::u32string out;
  out.reserve(utf8.size());
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(utf8.data());
  const auto length = static_cast<std::int32_t>(utf8.size());
  std::int32_t at = 0;
  while (at < length) {
    UChar32 c = 0;
    U8_NEXT(bytes, at, length, c);
    // U8_NEXT has already moved past the bad bytes and reports them as a negative value. This test
    // must precede the next one, where a negative value would also count as below 0x20 and become
    // a space.
    if (c < 0) c = 0xFFFD;
    if (c < 0x20 || c == 0x7F) c = ' ';
    out += static_cast<char32_t>(c);
  }
  return out;
}

// The one-to-one mapping keeps the length, and so the column count: "ß" stays as it is instead of
// growing to "SS".
std::u32string upperCase(std::u32string_view text) {
  std::u32string out;
  out.reserve(text.size());
  for (char32_t c : text)
    out += static_cast<char32_t>(u_toupper(static_cast<UChar32>(c)));
  return out;
}

void appendUtf8(std::vector<std::uint8_t>& out, std::u32string_view text) {
  for (char32_t c : text) {
    std::uint8_t buffer[U8_MAX_LENGTH];
    std::int32_t length = 0;
    UBool failed = false;
    U8_APPEND(buffer, length, U8_MAX_LENGTH, static_cast<UChar32>(c), failed);
    if (failed) {
      // Not a character (a lone surrogate or beyond U+10FFFF): print the replacement instead.
      length = 0;
      U8_APPEND_UNSAFE(buffer, length, 0xFFFD);
    }
    out.insert(out.end(), buffer, buffer + length);
  }
}

std::string toUtf8(std::u32string_view text) {
  std::vector<std::uint8_t> bytes;
  appendUtf8(bytes, text);
  return {bytes.begin(), bytes.end()};
}

bool isWhiteSpace(char32_t c) {
  switch (c) {
  case 0x09:
  case 0x0A:
  case 0x0B:
  case 0x0C:
  case 0x0D:
  case 0x20:
  case 0xA0:
  case 0xFEFF:
  case 0x2028:
  case 0x2029:
    return true;
  default:
    // Catches other spaces such as U+2003 by category. U+FEFF, U+2028 and the tab are listed above
    // because their categories differ.
    return c <= 0x10FFFF && u_charType(static_cast<UChar32>(c)) == U_SPACE_SEPARATOR;
  }
}

} // namespace vx::printing
