/*
 * Maps a document kind to its sheet and converts between millimetres and WebKit's CSS pixels.
 */
#include "host/platform/paper.h"

#include <algorithm>
#include <cmath>

namespace vx::platform {

Paper paperFor(std::string_view kind) {
  if (kind == "letter") return {"letter", "na_letter", 215.9, 279.4, 12, false};
  if (kind == "80mm") return {"80mm", "", 80, 0, 0, true};
  if (kind == "58mm") return {"58mm", "", 58, 0, 0, true};
  if (kind == "4x6") return {"4x6", "", 101.6, 152.4, 0, false};
  return {"a4", "iso_a4", 210, 297, 12, false};
}

namespace {
constexpr double kPointsPerMm = 72.0 / 25.4;
}

int printLayoutWidthPx(double printableMm) {
  // For 58 mm: 164.4 pt, divided by 0.8 is 205.5 and rounds to 206 px.
  return static_cast<int>(std::lround(printableMm * kPointsPerMm / kPrintedPointsPerCssPixel));
}

double rollLengthMm(double contentHeightPx) {
  // Infinity also counts as 0 and ends at 20 mm, not 3000; NaN would pass through the clamp
  // unchanged.
  if (!std::isfinite(contentHeightPx) || contentHeightPx < 0) contentHeightPx = 0;
  double mm = std::ceil(contentHeightPx * kPrintedPointsPerCssPixel / kPointsPerMm) + 4;
  return std::clamp(mm, 20.0, 3000.0);
}

} // namespace vx::platform
