#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vx::scanning {

// The one decoder setting the scanner uses: EAN-13, EAN-8, UPC-A, UPC-E, Code 128, Code 39,
// Code 93, ITF, Codabar, QR Code and PDF417; try harder and rotated; at most one symbol.
//
// Decodes a camera frame of `width` × `height` RGBA pixels (4 bytes each, rows without padding).
// The text of the first valid symbol, or nothing. A light-on-dark code is found by a second pass
// over the inverted picture (the library has no inverted mode of its own). Throws
// std::invalid_argument when the byte count does not match the size. Safe to call from any
// thread; takes about as long as a frame is large, so run it off the interface thread.
std::optional<std::string> decodeFrame(std::string_view rgba, int width, int height);

} // namespace vx::scanning
