/*
 * Checks the two shipped sound files by measuring them, without playing anything. `readWav` turns
 * a file into samples, and the helpers then measure the loudness of a stretch and how much of it
 * is one tone. The helpers take 44100 samples per second for granted, which the first test
 * confirms for both files.
 */
#include "ui/scanning/scan_sounds.h"

#include <cmath>
#include <cstdint>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <numbers>
#include <string>
#include <vector>

namespace vx::scanning {
namespace {

struct Wav {
  int channels = 0, rate = 0, bits = 0, format = 0;
  std::vector<double> samples; // -1 … 1
};

// Reads a little-endian number by starting at its highest byte: the bytes 44 AC (hex) give AC,
// then AC44, which is 44100.
std::uint32_t le(const std::string& b, std::size_t at, int bytes) {
  std::uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i)
    v = (v << 8) | static_cast<unsigned char>(b.at(at + i));
  return v;
}

Wav readWav(std::string_view name) {
  std::ifstream file(std::string(VX_SOUNDS_DIR) + "/" + std::string(name), std::ios::binary);
  std::string b((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  Wav wav;
  // A file that cannot be opened reads as empty and ends here too, with a recorded failure and no
  // samples.
  if (b.size() < 12 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 4, "WAVE") != 0) {
    ADD_FAILURE() << name << " is not a RIFF WAVE file";
    return wav;
  }
  for (std::size_t at = 12; at + 8 <= b.size();) {
    const std::string id = b.substr(at, 4);
    const std::uint32_t size = le(b, at + 4, 4);
    if (id == "fmt ") {
      wav.format = static_cast<int>(le(b, at + 8, 2));
      wav.channels = static_cast<int>(le(b, at + 10, 2));
      wav.rate = static_cast<int>(le(b, at + 12, 4));
      wav.bits = static_cast<int>(le(b, at + 22, 2));
    } else if (id == "data") {
      // Stops at the chunk's stated size or at the end of the file, whichever comes first, and
      // takes only whole two-byte samples.
      for (std::size_t i = 0; i + 1 < size && at + 9 + i < b.size(); i += 2) {
        // The cast restores the sign: C000 (hex) is read as 49152, becomes -16384 and ends as
        // -0.5.
        auto v = static_cast<std::int16_t>(le(b, at + 8 + i, 2));
        wav.samples.push_back(v / 32768.0);
      }
    }
    // Chunks start at even offsets, so an odd size is followed by a padding byte: a size of 5
    // moves on by 8 + 5 + 1 = 14.
    at += 8 + size + (size & 1);
  }
  return wav;
}

// Share of a stretch's energy at one frequency (Goertzel), 0 … 1.
double toneShare(const std::vector<double>& s, std::size_t from, std::size_t to, double hz) {
  const double w = 2 * std::numbers::pi * hz / 44100;
  double s1 = 0, s2 = 0, energy = 0;
  for (std::size_t i = from; i < to; ++i) {
    const double s0 = s[i] + 2 * std::cos(w) * s1 - s2;
    s2 = s1;
    s1 = s0;
    energy += s[i] * s[i];
  }
  const double power = s1 * s1 + s2 * s2 - 2 * std::cos(w) * s1 * s2;
  const double n = static_cast<double>(to - from);
  // A pure sine of height A over n samples has an energy near nA²/2 and a power near (nA/2)², so
  // this comes to about 1. Silence gives 0, which avoids a division by zero.
  return energy > 0 ? power / (n * energy / 2) : 0;
}

double peak(const std::vector<double>& s, std::size_t from, std::size_t to) {
  double p = 0;
  for (std::size_t i = from; i < to; ++i)
    p = std::max(p, std::abs(s[i]));
  return p;
}

// Turns seconds into a sample index, rounding down: 0.005 s is 220.5 samples and gives 220.
std::size_t at(double seconds) {
  return static_cast<std::size_t>(seconds * 44100);
}

TEST(ScanSounds, AreMonoSixteenBitAt44100) {
  for (auto name : {kScanSuccessSound, kScanErrorSound}) {
    SCOPED_TRACE(std::string(name));
    Wav wav = readWav(name);
    EXPECT_EQ(wav.format, 1); // PCM
    EXPECT_EQ(wav.channels, 1);
    EXPECT_EQ(wav.rate, 44100);
    EXPECT_EQ(wav.bits, 16);
  }
}

TEST(ScanSounds, SuccessIsTwoRisingNotesAtHalfScale) {
  Wav wav = readWav(kScanSuccessSound);
  // Has to stop the test on failure, since the stretches below index the samples unchecked. The
  // shortest length allowed here still reaches past 0.205 s.
  ASSERT_NEAR(static_cast<double>(wav.samples.size()), 0.21 * 44100, 0.005 * 44100);
  const auto& s = wav.samples;
  // The measured stretches keep clear of each note's start and end, where it may still be rising
  // or fading.
  EXPECT_GT(toneShare(s, at(0.005), at(0.075), 880), 0.95);
  EXPECT_LT(peak(s, at(0.082), at(0.108)), 0.001); // the gap between the notes
  EXPECT_GT(toneShare(s, at(0.115), at(0.205), 1320), 0.95);
  EXPECT_NEAR(peak(s, 0, s.size()), 0.5, 0.01);
}

TEST(ScanSounds, ErrorIsALowToneAtFortyPercentThatFadesOut) {
  Wav wav = readWav(kScanErrorSound);
  ASSERT_NEAR(static_cast<double>(wav.samples.size()), 0.25 * 44100, 0.005 * 44100);
  const auto& s = wav.samples;
  EXPECT_GT(toneShare(s, at(0.01), at(0.2), 300), 0.95);
  EXPECT_NEAR(peak(s, 0, at(0.2)), 0.4, 0.01);
  // Quieter towards the end, and silent at the very end: no click.
  EXPECT_LT(peak(s, at(0.240), s.size()), 0.25);
  // A last sample far from zero would be heard as a click when playback stops.
  EXPECT_LT(std::abs(s.back()), 0.01);
}

} // namespace
} // namespace vx::scanning
