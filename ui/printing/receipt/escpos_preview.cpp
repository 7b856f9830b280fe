#include "ui/printing/receipt/escpos_preview.h"

#include "ui/printing/receipt/escpos_commands.h"
#include "ui/runtime/html.h"

#include <algorithm>
#include <unicode/utf8.h>

namespace vx::printing {
namespace {

enum class Alignment { Left, Centre, Right };

class Preview {
public:
  void align(std::uint8_t n) {
    alignment_ = n == 1 ? Alignment::Centre : n == 2 ? Alignment::Right : Alignment::Left;
  }
  void bold(bool on) { bold_ = on; }
  void big(bool on) { big_ = on; }
  void append(std::span<const std::uint8_t> text) { line_.append(text.begin(), text.end()); }

  void endLine() {
    if (line_.empty()) {
      html_ += "<br>";
      return;
    }
    std::string classes;
    if (alignment_ == Alignment::Centre) classes = "center";
    if (alignment_ == Alignment::Right) classes = "right";
    if (big_) classes += classes.empty() ? "big" : " big";
    html::Node div = html::div();
    if (!classes.empty()) div.append(html::cls(std::move(classes)));
    if (bold_) div.append(html::style("font-weight:bold;"));
    div.append(html::text(std::move(line_)));
    div.write(html_, nullptr);
    line_.clear();
  }

  std::string take() { return std::move(html_); }

private:
  Alignment alignment_ = Alignment::Left;
  bool bold_ = false;
  bool big_ = false;
  std::string line_;
  std::string html_;
};

// Length of the well-formed UTF-8 character at `at`, or 0 when there is none there or it is a
// control character.
std::size_t printableCharacterAt(std::span<const std::uint8_t> bytes, std::size_t at) {
  const auto length = static_cast<std::int32_t>(std::min<std::size_t>(bytes.size() - at, 4));
  std::int32_t next = 0;
  UChar32 c = 0;
  U8_NEXT(bytes.data() + at, next, length, c);
  if (c < 0xA0) return 0; // malformed (negative), ASCII handled by the caller, or C1 control
  return static_cast<std::size_t>(next);
}

} // namespace

std::string escposToHtml(std::span<const std::uint8_t> bytes) {
  Preview preview;
  const std::size_t size = bytes.size();
  std::size_t at = 0;
  while (at < size) {
    const std::uint8_t b = bytes[at];
    const std::size_t left = size - at - 1; // bytes after this one
    if (b == escpos::kEsc && left >= 1) {
      const std::uint8_t command = bytes[at + 1];
      if (command == 'a' && left >= 2) {
        preview.align(bytes[at + 2]);
        at += 3;
      } else if (command == 'E' && left >= 2) {
        preview.bold(bytes[at + 2] == 1);
        at += 3;
      } else {
        at += 2; // ESC @ and anything else
      }
    } else if (b == escpos::kGs && left >= 2) {
      const std::uint8_t command = bytes[at + 1];
      if (command == '!') {
        preview.big(bytes[at + 2] != 0);
        at += 3;
      } else if (command == 'V') {
        at += 4;
      } else if (command == '(' && bytes[at + 2] == 'k') {
        // QR code: the two bytes after "GS ( k" count the rest of the command, symbol data
        // included, which must not show up as text.
        if (left < 4) break;
        const std::size_t rest = bytes[at + 3] + 256u * bytes[at + 4];
        at += std::min(size - at, 5 + rest);
      } else {
        at += 3;
      }
    } else if (b == escpos::kLineFeed) {
      preview.endLine();
      ++at;
    } else if (b >= 32 && b <= 126) {
      preview.append(bytes.subspan(at, 1));
      ++at;
    } else if (const std::size_t length = b >= 0x80 ? printableCharacterAt(bytes, at) : 0) {
      preview.append(bytes.subspan(at, length));
      at += length;
    } else {
      ++at;
    }
  }
  preview.endLine();
  return preview.take();
}

} // namespace vx::printing
