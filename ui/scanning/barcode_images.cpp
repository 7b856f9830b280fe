#include "ui/scanning/barcode_images.h"

#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace vx::scanning {

namespace {

std::uint8_t clampByte(double v) {
  return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L));
}

// Grey level of the code picture at (x, y), white outside it; bilinear between pixels.
double sampleGrey(const RgbaImage& image, double x, double y) {
  auto at = [&](int px, int py) -> double {
    if (px < 0 || py < 0 || px >= image.width || py >= image.height) return 255.0;
    return static_cast<unsigned char>(
        image.pixels[(static_cast<std::size_t>(py) * image.width + px) * 4]);
  };
  const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
  const double fx = x - x0, fy = y - y0;
  const double top = at(x0, y0) * (1 - fx) + at(x0 + 1, y0) * fx;
  const double bottom = at(x0, y0 + 1) * (1 - fx) + at(x0 + 1, y0 + 1) * fx;
  return top * (1 - fy) + bottom * fy;
}

} // namespace

RgbaImage renderCode(ZXing::BarcodeFormat format, const std::string& text, int modulePixels,
                     int barHeight) {
  ZXing::MultiFormatWriter writer(format);
  writer.setMargin(10);
  // The smallest picture: one pixel a module (and one row for a 1D code).
  const ZXing::BitMatrix bits = writer.encode(text, 0, 0);
  const bool linear = ZXing::BarcodeFormats(ZXing::BarcodeFormat::LinearCodes).testFlag(format);
  const int scale = std::max(1, modulePixels);
  // At its smallest size the writer leaves 1D codes with a narrow quiet zone: widen it.
  const int pad = linear ? 10 : 0;
  RgbaImage image;
  image.width = (bits.width() + 2 * pad) * scale;
  image.height = linear ? std::max(1, barHeight) : bits.height() * scale;
  image.pixels.resize(static_cast<std::size_t>(image.width) * image.height * 4);
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const int mx = x / scale - pad, my = linear ? bits.height() / 2 : y / scale;
      const bool black = mx >= 0 && mx < bits.width() && bits.get(mx, my);
      const char v = black ? 0 : static_cast<char>(255);
      char* p = &image.pixels[(static_cast<std::size_t>(y) * image.width + x) * 4];
      p[0] = p[1] = p[2] = v;
      p[3] = static_cast<char>(255);
    }
  }
  return image;
}

RgbaImage inverted(const RgbaImage& image) {
  RgbaImage out = image;
  for (std::size_t i = 0; i < out.pixels.size(); i += 4) {
    for (std::size_t c = 0; c < 3; ++c)
      out.pixels[i + c] = static_cast<char>(255 - static_cast<unsigned char>(out.pixels[i + c]));
  }
  return out;
}

RgbaImage photoOf(const RgbaImage& code, const PhotoOptions& o) {
  RgbaImage frame;
  frame.width = o.width;
  frame.height = o.height;
  frame.pixels.resize(static_cast<std::size_t>(o.width) * o.height * 4);
  const double zoom = o.scale * o.width / code.width; // frame pixels per code pixel
  const double angle = o.angleDegrees * std::numbers::pi / 180;
  const double c = std::cos(angle), s = std::sin(angle);
  const double cx = o.width / 2.0, cy = o.height / 2.0;
  std::uint64_t state = 0x9E3779B97F4A7C15ull * (o.seed + 1);
  auto noise = [&]() { // xorshift64*: no pattern a decoder could lock on to
    state ^= state >> 12;
    state ^= state << 25;
    state ^= state >> 27;
    const std::uint64_t r = (state * 0x2545F4914F6CDD1Dull) >> 33;
    return static_cast<int>(r % static_cast<std::uint64_t>(2 * o.noise + 1)) - o.noise;
  };
  for (int y = 0; y < o.height; ++y) {
    for (int x = 0; x < o.width; ++x) {
      // Turn the frame point back into the code's own coordinates.
      const double dx = x - cx, dy = y - cy;
      const double u = (c * dx + s * dy) / zoom + code.width / 2.0;
      const double v = (-s * dx + c * dy) / zoom + code.height / 2.0;
      const bool inside = u >= 0 && v >= 0 && u < code.width && v < code.height;
      // The code sits on a label; around it a darker, textured counter top.
      double grey = inside ? sampleGrey(code, u, v) * 0.8 + 30
                           : 110 + 25 * std::sin(x * 0.05) * std::cos(y * 0.07);
      const double light = 0.85 + 0.25 * (static_cast<double>(x) / o.width); // light from the right
      grey = grey * light + (o.noise > 0 ? noise() : 0);
      char* p = &frame.pixels[(static_cast<std::size_t>(y) * o.width + x) * 4];
      p[0] = static_cast<char>(clampByte(grey * 0.98));
      p[1] = static_cast<char>(clampByte(grey));
      p[2] = static_cast<char>(clampByte(grey * 1.03));
      p[3] = static_cast<char>(255);
    }
  }
  return frame;
}

} // namespace vx::scanning
