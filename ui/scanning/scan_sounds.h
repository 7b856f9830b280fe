#pragma once

#include <string_view>

namespace vx::scanning {

// The feedback sounds shipped with the page (ui/web/sounds, written by tools/scan_sounds): a
// rising two-note chime for a code that matched, a low buzz for one that did not.
inline constexpr std::string_view kScanSuccessSound = "scan-success.wav";
inline constexpr std::string_view kScanErrorSound = "scan-error.wav";

// Played through the page's audio; where the page has none, nothing sounds.
void playScanSuccess(double volume = 0.8);
void playScanError(double volume = 0.8);

} // namespace vx::scanning
