// Writes the scanner's two feedback sounds, scan-success.wav and scan-error.wav, into a folder
// (ui/web/sounds, where they are committed and packed with the page):
//   scan_sounds <folder>
// Both are mono, 16-bit PCM at 44.1 kHz. Success: a sine of 880 Hz for 80 ms, 30 ms of silence,
// a sine of 1320 Hz for 100 ms, at half of full scale. Error: a sine of 300 Hz for 250 ms at 40 %
// of full scale, fading out over its last 20 ms.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 44100;

int samplesFor(double seconds) {
  return static_cast<int>(std::lround(seconds * kRate));
}

void tone(std::vector<std::int16_t>& out, double hz, double seconds, double level,
          double fadeSeconds = 0) {
  const int n = samplesFor(seconds);
  const int fade = samplesFor(fadeSeconds);
  for (int i = 0; i < n; ++i) {
    double gain = level;
    if (fade > 0 && i >= n - fade) gain *= static_cast<double>(n - 1 - i) / fade;
    const double v = gain * std::sin(2 * std::numbers::pi * hz * i / kRate);
    out.push_back(static_cast<std::int16_t>(std::lround(v * 32767)));
  }
}

void silence(std::vector<std::int16_t>& out, double seconds) {
  out.insert(out.end(), samplesFor(seconds), 0);
}

void put(std::string& out, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i)
    out += static_cast<char>((v >> (8 * i)) & 0xff);
}

bool writeWav(const std::string& path, const std::vector<std::int16_t>& samples) {
  const std::uint32_t data = static_cast<std::uint32_t>(samples.size() * 2);
  std::string bytes = "RIFF";
  put(bytes, 36 + data, 4);
  bytes += "WAVEfmt ";
  put(bytes, 16, 4);        // size of the format block
  put(bytes, 1, 2);         // PCM
  put(bytes, 1, 2);         // mono
  put(bytes, kRate, 4);     // samples a second
  put(bytes, kRate * 2, 4); // bytes a second
  put(bytes, 2, 2);         // bytes a frame
  put(bytes, 16, 2);        // bits a sample
  bytes += "data";
  put(bytes, data, 4);
  for (std::int16_t s : samples)
    put(bytes, static_cast<std::uint16_t>(s), 2);
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(file);
}

} // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: scan_sounds <folder>\n");
    return 2;
  }
  const std::string folder = argv[1];

  std::vector<std::int16_t> success;
  tone(success, 880, 0.080, 0.5);
  silence(success, 0.030);
  tone(success, 1320, 0.100, 0.5);

  std::vector<std::int16_t> error;
  tone(error, 300, 0.250, 0.4, 0.020);

  for (const auto& [name, samples] :
       {std::pair{"scan-success.wav", &success}, std::pair{"scan-error.wav", &error}}) {
    const std::string path = folder + "/" + name;
    if (!writeWav(path, *samples)) {
      std::fprintf(stderr, "scan_sounds: could not write %s\n", path.c_str());
      return 1;
    }
  }
  return 0;
}
