/*
 * Builds the command bytes for one QR symbol: the setup commands come first, then the caller's
 * data behind its length, then the print command.
 */
#include "ui/printing/receipt/escpos_commands.h"

namespace vx::printing::escpos {

std::optional<EscposBytes> qrCode(std::span<const std::uint8_t> data, std::uint8_t moduleSize) {
  if (data.size() > kMaxQrDataBytes) return std::nullopt;
  // The three extra bytes are 49, 80 and 48; 300 data bytes give 303, so pL is 47 and pH 1.
  const std::size_t stored = data.size() + 3;
  const auto pL = static_cast<std::uint8_t>(stored % 256);
  const auto pH = static_cast<std::uint8_t>(stored / 256);
  EscposBytes out = {
      kGs, '(', 'k', 4,  0,  49, 65, 50,         0, // model 2
      kGs, '(', 'k', 3,  0,  49, 67, moduleSize,    // module size
      kGs, '(', 'k', 3,  0,  49, 69, 49,            // error correction M
      kGs, '(', 'k', pL, pH, 49, 80, 48,            // store the data that follows
  };
  out.insert(out.end(), data.begin(), data.end());
  const std::uint8_t print[] = {kGs, '(', 'k', 3, 0, 49, 81, 48};
  out.insert(out.end(), std::begin(print), std::end(print));
  return out;
}

} // namespace vx::printing::escpos
