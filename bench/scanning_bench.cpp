// Time to decode one 640 × 480 camera frame with the scanner's settings: a frame that shows an
// EAN-13 code, one that shows a QR code, and one that shows none (the slowest: every pass runs,
// the inverted one included). The camera asks for the next frame only when the last is decoded,
// so this is the scanner's frame rate.

#include "ui/scanning/barcode_decoder.h"
#include "ui/scanning/barcode_images.h"

#include <benchmark/benchmark.h>

namespace {

using namespace vx::scanning;

void decodeLoop(benchmark::State& state, const RgbaImage& frame, bool expectCode) {
  for (auto _ : state) {
    auto text = decodeFrame(frame.pixels, frame.width, frame.height);
    if (text.has_value() != expectCode) state.SkipWithError("unexpected decode result");
    benchmark::DoNotOptimize(text);
  }
  state.SetLabel("640x480 RGBA");
}

void BM_DecodeEan13Frame(benchmark::State& state) {
  static const RgbaImage frame =
      photoOf(renderCode(ZXing::BarcodeFormat::EAN13, "6161234567890"), PhotoOptions{});
  decodeLoop(state, frame, true);
}
BENCHMARK(BM_DecodeEan13Frame)->Unit(benchmark::kMillisecond);

void BM_DecodeQrFrame(benchmark::State& state) {
  PhotoOptions options;
  options.scale = 0.45;
  static const RgbaImage frame =
      photoOf(renderCode(ZXing::BarcodeFormat::QRCode, "https://vdx.co.ke/r/9f2c"), options);
  decodeLoop(state, frame, true);
}
BENCHMARK(BM_DecodeQrFrame)->Unit(benchmark::kMillisecond);

void BM_DecodeFrameWithoutCode(benchmark::State& state) {
  static const RgbaImage frame = [] {
    RgbaImage blank;
    blank.width = 200;
    blank.height = 200;
    blank.pixels.assign(200 * 200 * 4, static_cast<char>(230));
    return photoOf(blank, PhotoOptions{});
  }();
  decodeLoop(state, frame, false);
}
BENCHMARK(BM_DecodeFrameWithoutCode)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
