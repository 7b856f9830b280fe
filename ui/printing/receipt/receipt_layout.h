#pragma once

// The column functions a receipt is laid out with. Lengths count characters (code points); the
// width is the number of characters on a line of the paper.

#include <string>
#include <string_view>
#include <vector>

namespace vx::printing::layout {

// "-" repeated to the width.
std::u32string rule(int width);

// Padded to the middle with leading spaces only; text at least as long as the width is cut to it.
std::u32string centre(std::u32string_view text, int width);

// Label on the left, value on the right. The value keeps its first `width` characters and the
// label gives way to it; at least one space always separates them, so a value as long as the line
// makes the row one character longer than the width.
std::u32string row(std::u32string_view label, std::u32string_view value, int width);

// What wrap does with a word longer than the width.
enum class LongWords {
  Cut,   // keeps its first `width` characters (item titles, variants, notes)
  Break, // goes on over the next lines, `width` characters at a time (the store's name)
};

// Words filled greedily into lines of at most the width.
std::vector<std::u32string> wrap(std::u32string_view text, int width,
                                 LongWords longWords = LongWords::Cut);

} // namespace vx::printing::layout
