// Writes a short Y4M video of one EAN-13 code, drawn by ZXing's writer: the picture a fake
// camera shows in the browser tests (Chromium's --use-file-for-fake-video-capture).
//   barcode_video <out.y4m> <13 digits>
// 640 × 480, 30 frames at 30 frames a second, grey (4:2:0 with neutral chroma).
#include <ZXing/BarcodeFormat.h>
#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>
#include <cstdio>
#include <exception>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: barcode_video <out.y4m> <13 digits>\n");
    return 2;
  }
  constexpr int kWidth = 640, kHeight = 480, kFrames = 30, kModule = 4, kBarHeight = 200;
  ZXing::BitMatrix bits;
  try {
    bits = ZXing::MultiFormatWriter(ZXing::BarcodeFormat::EAN13).encode(std::string(argv[2]), 0, 0);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "barcode_video: %s\n", e.what());
    return 1;
  }
  const int codeWidth = bits.width() * kModule;
  if (codeWidth > kWidth) {
    std::fprintf(stderr, "barcode_video: the code does not fit the frame\n");
    return 1;
  }
  // The code in the middle of a white frame: the rest of the frame is its quiet zone.
  std::string luma(static_cast<std::size_t>(kWidth) * kHeight, static_cast<char>(235));
  const int left = (kWidth - codeWidth) / 2, top = (kHeight - kBarHeight) / 2;
  for (int y = top; y < top + kBarHeight; ++y) {
    for (int x = 0; x < codeWidth; ++x) {
      if (bits.get(x / kModule, bits.height() / 2))
        luma[static_cast<std::size_t>(y) * kWidth + left + x] = static_cast<char>(16);
    }
  }
  const std::string chroma(static_cast<std::size_t>(kWidth / 2) * (kHeight / 2),
                           static_cast<char>(128));

  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out << "YUV4MPEG2 W" << kWidth << " H" << kHeight << " F30:1 Ip A1:1 C420jpeg\n";
  for (int f = 0; f < kFrames; ++f) {
    out << "FRAME\n";
    out.write(luma.data(), static_cast<std::streamsize>(luma.size()));
    out.write(chroma.data(), static_cast<std::streamsize>(chroma.size())); // U
    out.write(chroma.data(), static_cast<std::streamsize>(chroma.size())); // V
  }
  if (!out) {
    std::fprintf(stderr, "barcode_video: could not write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
