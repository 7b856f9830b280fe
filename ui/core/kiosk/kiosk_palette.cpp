/*
 * Derives the kiosk's colours from a theme's primary and accent. Between the helpers a colour
 * travels as six bare hex digits, the form normalizeHexColour returns and channel relies on; "#"
 * is added when a result is written. resolveKioskPalette first settles the frame by luminance,
 * then picks light or dark text for it and mixes the tints from it.
 */
#include "ui/core/kiosk/kiosk_palette.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fmt/format.h>

namespace vx::kiosk {

const KioskPalette KIOSK_FALLBACK_PALETTE = {
    "#004C3F", "#FFFFFF", "rgba(255,255,255,0.75)", "rgba(255,255,255,0.1)", "#F1F8F5", "#B4FED2",
};

namespace {

constexpr double kMaxFrameLuminance = 0.7;
constexpr double kDarkFrameLuminance = 0.179;

// Index 0, 1 or 2 picks red, green or blue: index 1 of "004C3F" reads "4C", which is 76. Digits
// that were not normalized can make stoi throw.
int channel(std::string_view digits, int index) {
  return std::stoi(std::string(digits.substr(static_cast<std::size_t>(index) * 2, 2)), nullptr, 16);
}

// Undoes the sRGB gamma curve, since the luminance weights apply to linear light.
double linear(int c) {
  double v = c / 255.0;
  return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

std::optional<std::string> colourField(const nlohmann::json& colors, const char* key) {
  if (!colors.is_object()) return std::nullopt;
  auto it = colors.find(key);
  if (it == colors.end() || !it->is_string()) return std::nullopt;
  return normalizeHexColour(it->get<std::string>());
}

} // namespace

std::optional<std::string> normalizeHexColour(std::string_view colour) {
  while (!colour.empty() && std::isspace(static_cast<unsigned char>(colour.front())))
    colour.remove_prefix(1);
  while (!colour.empty() && std::isspace(static_cast<unsigned char>(colour.back())))
    colour.remove_suffix(1);
  if (!colour.empty() && colour.front() == '#') colour.remove_prefix(1);
  if (colour.size() != 3 && colour.size() != 6) return std::nullopt;
  for (char c : colour)
    if (!std::isxdigit(static_cast<unsigned char>(c))) return std::nullopt;
  if (colour.size() == 6) return std::string(colour);
  std::string out;
  for (char c : colour)
    out += std::string(2, c);
  return out;
}

double relativeLuminance(std::string_view digits) {
  return 0.2126 * linear(channel(digits, 0)) + 0.7152 * linear(channel(digits, 1)) +
         0.0722 * linear(channel(digits, 2));
}

std::string mixColours(std::string_view from, std::string_view to, double t) {
  std::string out = "#";
  for (int i = 0; i < 3; ++i) {
    double a = channel(from, i), b = channel(to, i);
    // From "004C3F" to "ffffff" at 0.93, red is 0 + 255 x 0.93 = 237.15, so 237 or "ed"; the whole
    // result is "#edf2f2".
    long v = std::lround(a + (b - a) * t);
    // The clamp matters when t lies outside 0 to 1.
    out += fmt::format("{:02x}", std::clamp<long>(v, 0, 255));
  }
  return out;
}

KioskPalette resolveKioskPalette(const nlohmann::json& colors) {
  auto primary = colourField(colors, "primary");
  if (!primary) return KIOSK_FALLBACK_PALETTE;
  // Stays in use when primary is valid but no candidate is dark enough, such as a white primary
  // without an accent. The tints are then mixed from it, not taken from the fallback palette.
  std::string frame = "004C3F";
  // Order is preference: accent is considered only when primary is too light.
  for (const auto& candidate : {primary, colourField(colors, "accent")}) {
    if (candidate && relativeLuminance(*candidate) <= kMaxFrameLuminance) {
      frame = *candidate;
      break;
    }
  }
  KioskPalette p;
  p.frame = "#" + frame;
  p.soft = mixColours(frame, "ffffff", 0.93);
  if (relativeLuminance(frame) <= kDarkFrameLuminance) {
    p.onFrame = "#FFFFFF";
    p.onFrameFaded = "rgba(255,255,255,0.75)";
    p.overlay = "rgba(255,255,255,0.1)";
    p.softText = mixColours(frame, "ffffff", 0.65);
  } else {
    p.onFrame = "#111827";
    p.onFrameFaded = "rgba(17,24,39,0.7)";
    p.overlay = "rgba(0,0,0,0.08)";
    p.softText = mixColours(frame, "000000", 0.55);
  }
  return p;
}

} // namespace vx::kiosk
