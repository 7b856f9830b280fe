#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace vx::kiosk {

// The kiosk's six colours, from the live storefront theme.
struct KioskPalette {
  std::string frame;
  std::string onFrame;
  std::string onFrameFaded;
  std::string overlay;
  std::string soft;
  std::string softText;

  bool operator==(const KioskPalette&) const = default;
};

extern const KioskPalette KIOSK_FALLBACK_PALETTE;

// "#abc", "abc", " #AABBCC " → six hexadecimal digits (three are each doubled), case kept; none
// for anything else.
std::optional<std::string> normalizeHexColour(std::string_view colour);
// WCAG 2 relative luminance of a valid colour.
double relativeLuminance(std::string_view hexDigits);
// Each channel of `from` moved towards `to` by t, rounded and clamped: "#rrggbb" in lower case.
std::string mixColours(std::string_view fromDigits, std::string_view toDigits, double t);

// The palette of a theme's colour settings (`primary`, `accent`): the fallback without a valid
// primary; otherwise a frame dark enough to carry text (luminance at most 0.7), light or dark
// text on it, and the soft tints mixed from it.
KioskPalette resolveKioskPalette(const nlohmann::json& colors);

} // namespace vx::kiosk
