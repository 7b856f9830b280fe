#pragma once

#include <ZXing/BarcodeFormat.h>
#include <cstdint>
#include <string>

namespace vx::scanning {

// An RGBA picture (4 bytes a pixel, rows without padding), as the page sends camera frames.
struct RgbaImage {
  int width = 0;
  int height = 0;
  std::string pixels;
};

// A code drawn black on white by the library's writer, with a quiet zone of 10 modules, each
// module `modulePixels` wide; the bars of a 1D code are `barHeight` pixels tall.
RgbaImage renderCode(ZXing::BarcodeFormat format, const std::string& text, int modulePixels = 3,
                     int barHeight = 90);

// The picture with every colour inverted: a light code on a dark ground.
RgbaImage inverted(const RgbaImage& image);

// How a code looks to a camera: turned, scaled and placed on a busier ground, with uneven light
// and sensor noise. The same options always give the same picture.
struct PhotoOptions {
  int width = 640;
  int height = 480;
  double angleDegrees = 7;
  double scale = 0.7; // the code's width as a share of the frame's width
  int noise = 8;      // ± grey levels
  std::uint32_t seed = 1;
};
RgbaImage photoOf(const RgbaImage& code, const PhotoOptions& options = {});

} // namespace vx::scanning
