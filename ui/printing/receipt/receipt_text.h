#pragma once

// Text as the receipt prints it: Unicode code points, so that column widths count characters and
// not bytes.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vx::printing {

// Text from a record, made safe to print: control characters (0-31 and 127) become spaces, so no
// record can slip printer commands into the stream; malformed UTF-8 becomes U+FFFD.
std::u32string printableText(std::string_view utf8);

// Upper case, character by character (payment methods, order numbers).
std::u32string upperCase(std::u32string_view text);

// UTF-8 bytes of the text, appended.
void appendUtf8(std::vector<std::uint8_t>& out, std::u32string_view text);
std::string toUtf8(std::u32string_view text);

// White space as the web view's "\s" knows it (which the wrapped lines split at).
bool isWhiteSpace(char32_t c);

} // namespace vx::printing
