#pragma once

// QR codes drawn as inline SVG, made on this machine (nothing is fetched).

#include "ui/runtime/html.h"

#include <optional>
#include <string>
#include <string_view>

namespace vx::documents {

// An <svg> element of the code (margin 1 module, error correction level M) sized sizePx square;
// nullopt when no code can be made (empty or too long content).
std::optional<std::string> qrSvg(std::string_view content, int sizePx);

// The code in a box of sizePx square; when it cannot be made, a dashed square of that size with
// the text "QR".
html::Node qrCode(std::string_view content, int sizePx);

} // namespace vx::documents
