/*
 * Checks decodeFrame against pictures made in memory, so no camera or image files are needed.
 * renderCode draws a code, photoOf optionally turns it into a noisy, tilted frame, and decode
 * passes the pixels on. The cases cover the supported formats, light-on-dark codes, excluded
 * formats, a quarter turn, and frames that are empty or wrongly sized. The noise is seeded, so a
 * failure repeats.
 */
#include "ui/scanning/barcode_decoder.h"
#include "ui/scanning/barcode_images.h"

#include <gtest/gtest.h>
#include <stdexcept>

namespace vx::scanning {
namespace {

using ZXing::BarcodeFormat;

struct Sample {
  const char* name;
  BarcodeFormat format;
  // The two texts differ for Codabar: the writer needs the start and stop letters of A40156B,
  // while the scanner delivers 40156.
  std::string written; // what the writer is given
  std::string read;    // what the scanner must deliver
};

const std::vector<Sample>& samples() {
  static const std::vector<Sample> all = {
      {"EAN-13", BarcodeFormat::EAN13, "6161234567890", "6161234567890"},
      {"EAN-8", BarcodeFormat::EAN8, "96385074", "96385074"},
      {"UPC-A", BarcodeFormat::UPCA, "036000291452", "036000291452"},
      {"UPC-E", BarcodeFormat::UPCE, "01234565", "01234565"},
      {"Code 128", BarcodeFormat::Code128, "VX-00421/b", "VX-00421/b"},
      {"Code 39", BarcodeFormat::Code39, "SKU-42 A", "SKU-42 A"},
      {"Code 93", BarcodeFormat::Code93, "CODE93 X", "CODE93 X"},
      {"ITF", BarcodeFormat::ITF, "00012345678905", "00012345678905"},
      {"Codabar", BarcodeFormat::Codabar, "A40156B", "40156"},
      {"QR Code", BarcodeFormat::QRCode, "https://vdx.co.ke/r/9f2c", "https://vdx.co.ke/r/9f2c"},
      {"PDF417", BarcodeFormat::PDF417, "Unga 2kg batch 7781", "Unga 2kg batch 7781"},
  };
  return all;
}

std::optional<std::string> decode(const RgbaImage& image) {
  return decodeFrame(image.pixels, image.width, image.height);
}

TEST(BarcodeDecoder, ReadsEveryFormatCleanAndAsACameraSeesIt) {
  for (const Sample& s : samples()) {
    SCOPED_TRACE(s.name);
    RgbaImage code = renderCode(s.format, s.written);
    EXPECT_EQ(decode(code), s.read) << "clean";
    // Turned, scaled into a larger 640 × 480 frame with uneven light and noise.
    PhotoOptions photo;
    // Scale is a share of the frame's 640 pixels of width. A square code at 0.7 would be 448
    // pixels a side and, turned by 7 degrees, about 499 tall, more than the 480 available; at 0.45
    // it is 288 and fits.
    photo.scale = code.height == code.width ? 0.45 : 0.7;
    EXPECT_EQ(decode(photoOf(code, photo)), s.read) << "photo-like frame";
  }
}

TEST(BarcodeDecoder, ReadsALightCodeOnADarkGroundThroughTheInvertedPass) {
  for (BarcodeFormat format : {BarcodeFormat::EAN13, BarcodeFormat::QRCode}) {
    RgbaImage code = renderCode(format, format == BarcodeFormat::EAN13 ? "6161234567890" : "VX-1");
    PhotoOptions photo;
    photo.angleDegrees = 3;
    photo.scale = 0.5;
    // Checks only that some text is found, not which text.
    EXPECT_TRUE(decode(photoOf(inverted(code), photo)).has_value());
  }
}

TEST(BarcodeDecoder, IgnoresFormatsOutsideTheScannersSet) {
  EXPECT_EQ(decode(renderCode(BarcodeFormat::Aztec, "VX-AZTEC")), std::nullopt);
  EXPECT_EQ(decode(renderCode(BarcodeFormat::DataMatrix, "VX-DM")), std::nullopt);
}

TEST(BarcodeDecoder, ReadsACodeHeldUpright) {
  RgbaImage code = renderCode(BarcodeFormat::Code128, "UPRIGHT-7");
  PhotoOptions photo;
  photo.angleDegrees = 90;
  // After a quarter turn the code's width runs down the frame: 0.55 * 640 = 352 of 480 pixels,
  // which leaves 64 above and below.
  photo.scale = 0.55;
  EXPECT_EQ(decode(photoOf(code, photo)), "UPRIGHT-7");
}

TEST(BarcodeDecoder, AFrameWithoutACodeGivesNothingAndAMisSizedFrameIsRefused) {
  RgbaImage blank;
  blank.width = 640;
  blank.height = 480;
  blank.pixels.assign(640 * 480 * 4, static_cast<char>(200));
  // photoOf puts the plain grey label on its textured ground with noise, so both passes get edges
  // to examine and still must report nothing.
  EXPECT_EQ(decode(photoOf(blank)), std::nullopt);
  EXPECT_THROW(decodeFrame(std::string(100, '\0'), 640, 480), std::invalid_argument);
  // Zero bytes do match a 0 × 0 size, so here it is the check for positive dimensions that refuses
  // the frame.
  EXPECT_THROW(decodeFrame("", 0, 0), std::invalid_argument);
}

} // namespace
} // namespace vx::scanning
