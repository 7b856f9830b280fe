#pragma once

// An ESC/POS byte stream read back as simple HTML lines, for an on-screen preview of a receipt or
// for printing it through a browser dialog.

#include <cstdint>
#include <span>
#include <string>

namespace vx::printing {

// One <div> per printed line (class "center" or "right" for the alignment, plus "big" for double
// size; style "font-weight:bold;" when bold), "<br>" for an empty line. Alignment, emphasis, size,
// initialise and cut commands are read; QR code commands are skipped whole; other commands are
// skipped by their first bytes. The text is read as UTF-8; control bytes and malformed sequences
// are left out.
std::string escposToHtml(std::span<const std::uint8_t> bytes);

} // namespace vx::printing
