/*
 * Arranges text in fixed columns, counting one column for each code point. Widths are signed and
 * are clamped before they become sizes, so a width of zero or less gives shorter or empty text
 * instead of a huge length. Results are new strings, independent of the views passed in.
 */
#include "ui/printing/receipt/receipt_layout.h"

#include "ui/printing/receipt/receipt_text.h"

#include <algorithm>
#include <cstddef>

namespace vx::printing::layout {
namespace {

// A negative number converted directly to std::size_t would become a huge count.
std::size_t atLeastZero(long long n) {
  return n > 0 ? static_cast<std::size_t>(n) : 0;
}

std::u32string_view firstChars(std::u32string_view text, long long count) {
  return text.substr(0, atLeastZero(count));
}

} // namespace

std::u32string rule(int width) {
  return std::u32string(atLeastZero(width), U'-');
}

std::u32string centre(std::u32string_view text, int width) {
  const auto length = static_cast<long long>(text.size());
  if (length >= width) return std::u32string(firstChars(text, width));
  std::u32string out(atLeastZero((width - length) / 2), U' ');
  out += text;
  return out;
}

std::u32string row(std::u32string_view label, std::u32string_view value, int width) {
  value = firstChars(value, width);
  // The 1 is the separating space. With width 16 and a value of 12, 3 columns are left for the
  // label; a value as long as the line gives -1, which cuts the label to nothing.
  const long long room = static_cast<long long>(width) - static_cast<long long>(value.size()) - 1;
  if (static_cast<long long>(label.size()) > room) label = firstChars(label, room);
  const long long gap =
      std::max<long long>(1, static_cast<long long>(width) - static_cast<long long>(label.size()) -
                                 static_cast<long long>(value.size()));
  std::u32string out;
  out.reserve(label.size() + static_cast<std::size_t>(gap) + value.size());
  out += label;
  out.append(static_cast<std::size_t>(gap), U' ');
  out += value;
  return out;
}

std::vector<std::u32string> wrap(std::u32string_view text, int width, LongWords longWords) {
  std::vector<std::u32string> lines;
  std::u32string current;
  std::size_t at = 0;
  while (at < text.size()) {
    while (at < text.size() && isWhiteSpace(text[at]))
      ++at;
    const std::size_t start = at;
    while (at < text.size() && !isWhiteSpace(text[at]))
      ++at;
    // Only white space was left, so there is no further word; blank text therefore gives no lines
    // at all.
    if (at == start) break;
    std::u32string_view word = text.substr(start, at - start);
    // Without the check on the width, a width of 0 would remove nothing from the word and the loop
    // would never end.
    if (longWords == LongWords::Break && width > 0) {
      // Whole lines of the word first, on lines of their own; its rest is an ordinary word.
      while (static_cast<long long>(word.size()) > width) {
        if (!current.empty()) lines.push_back(std::move(current));
        // A moved-from string has no specified content, so it is emptied before the test below.
        current.clear();
        lines.emplace_back(word.substr(0, static_cast<std::size_t>(width)));
        word.remove_prefix(static_cast<std::size_t>(width));
      }
    } else {
      word = firstChars(word, width);
    }
    if (current.empty()) {
      current = word;
    } else if (static_cast<long long>(current.size() + 1 + word.size()) <= width) {
      current += U' ';
      current += word;
    } else {
      lines.push_back(std::move(current));
      current = word;
    }
  }
  if (!current.empty()) lines.push_back(std::move(current));
  return lines;
}

} // namespace vx::printing::layout
