/*
 * Reads the text of one barcode from an RGBA camera frame. decodeFrame checks the size, lets ZXing
 * read the picture as it is, and only when that yields no text builds an inverted grey copy and
 * tries once more. Both passes share one set of hints, so they accept the same formats.
 */
#include "ui/scanning/barcode_decoder.h"

#include <ZXing/ReadBarcode.h>
#include <cstdint>
#include <stdexcept>
#include <vector>

namespace vx::scanning {

namespace {

ZXing::DecodeHints scannerHints() {
  using ZXing::BarcodeFormat;
  ZXing::DecodeHints hints;
  hints.setFormats(BarcodeFormat::EAN13 | BarcodeFormat::EAN8 | BarcodeFormat::UPCA |
                   BarcodeFormat::UPCE | BarcodeFormat::Code128 | BarcodeFormat::Code39 |
                   BarcodeFormat::Code93 | BarcodeFormat::ITF | BarcodeFormat::Codabar |
                   BarcodeFormat::QRCode | BarcodeFormat::PDF417);
  hints.setTryHarder(true);
  hints.setTryRotate(true);
  hints.setMaxNumberOfSymbols(1);
  return hints;
}

std::optional<std::string> firstText(const ZXing::Result& result) {
  if (!result.isValid()) return std::nullopt;
  std::string text = result.text();
  if (text.empty()) return std::nullopt;
  return text;
}

// The inverted luminance of an RGBA picture (the library's own weights, 0.299/0.587/0.114).
std::vector<std::uint8_t> invertedLuminance(std::string_view rgba, int width, int height) {
  const std::size_t pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  std::vector<std::uint8_t> lum(pixels);
  const auto* p = reinterpret_cast<const std::uint8_t*>(rgba.data());
  for (std::size_t i = 0; i < pixels; ++i, p += 4) {
    // The weights are scaled by 1024 (306 + 601 + 117), and 0x200 adds half a unit so that the
    // shift rounds. Pure red gives (306 * 255 + 512) >> 10 = 76, stored inverted as 179.
    unsigned y = (306u * p[0] + 601u * p[1] + 117u * p[2] + 0x200u) >> 10;
    lum[i] = static_cast<std::uint8_t>(255u - (y > 255u ? 255u : y));
  }
  return lum;
}

} // namespace

std::optional<std::string> decodeFrame(std::string_view rgba, int width, int height) {
  // Both passes read width * height * 4 bytes through raw pointers, so a shorter buffer would be
  // read past its end.
  if (width <= 0 || height <= 0 ||
      rgba.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4) {
    throw std::invalid_argument("camera frame: the byte count does not match its size");
  }
  // Built on the first call and only read afterwards; the language makes this initialisation
  // thread-safe.
  static const ZXing::DecodeHints hints = scannerHints();
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(rgba.data());
  ZXing::ImageView image(bytes, width, height, ZXing::ImageFormat::RGBX);
  if (auto text = firstText(ZXing::ReadBarcode(image, hints))) return text;

  // The image view below only points at these pixels, so the vector has to outlive the read.
  std::vector<std::uint8_t> inverted = invertedLuminance(rgba, width, height);
  ZXing::ImageView invertedImage(inverted.data(), width, height, ZXing::ImageFormat::Lum);
  return firstText(ZXing::ReadBarcode(invertedImage, hints));
}

} // namespace vx::scanning
