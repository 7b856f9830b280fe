#include "ui/printing/receipt/test_page.h"

#include "ui/printing/receipt/receipt_text.h"

#include <string_view>

namespace vx::printing {
namespace {

// One byte per character: the low 8 bits of its code. A code whose low bits would be a control
// byte prints as a space, so that only the page's own commands are commands.
void appendSingleBytes(EscposBytes& out, std::string_view utf8) {
  for (char32_t c : printableText(utf8)) {
    auto byte = static_cast<std::uint8_t>(c & 0xFF);
    if (byte < 0x20 || byte == 0x7F) byte = ' ';
    out.push_back(byte);
  }
}

} // namespace

EscposBytes testPageBytes(money::EpochMillis now) {
  EscposBytes out;
  auto command = [&out](std::span<const std::uint8_t> bytes) {
    out.insert(out.end(), bytes.begin(), bytes.end());
  };
  command(escpos::kInitialise);
  command(escpos::kAlignCentre);
  command(escpos::kDoubleSize);
  command(escpos::kBoldOn);
  appendSingleBytes(out, "Vendrix POS test");
  out.push_back(escpos::kLineFeed);
  command(escpos::kBoldOff);
  command(escpos::kNormalSize);
  appendSingleBytes(out, "Printer OK - ");
  appendSingleBytes(out, money::formatDateTime(now));
  out.insert(out.end(), 3, escpos::kLineFeed);
  command(escpos::kCut);
  return out;
}

} // namespace vx::printing
