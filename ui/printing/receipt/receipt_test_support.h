#pragma once

// Expected printer bytes written the way a person reads a receipt: named commands and text lines.
// Command bytes are spelled out here, independently of the encoder's own table.

#include "ui/printing/receipt/escpos_commands.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace vx::printing::escpos_test {

class Expect {
public:
  Expect& bytes(std::initializer_list<int> values) {
    for (int v : values)
      bytes_.push_back(static_cast<std::uint8_t>(v));
    return *this;
  }
  // UTF-8 text as written in the test source, without a line feed.
  Expect& text(std::string_view utf8) {
    bytes_.insert(bytes_.end(), utf8.begin(), utf8.end());
    return *this;
  }
  Expect& line(std::string_view utf8) { return text(utf8).bytes({10}); }
  Expect& blank() { return bytes({10}); }

  Expect& init() { return bytes({27, 64}); }
  Expect& left() { return bytes({27, 97, 0}); }
  Expect& centre() { return bytes({27, 97, 1}); }
  Expect& boldOn() { return bytes({27, 69, 1}); }
  Expect& boldOff() { return bytes({27, 69, 0}); }
  Expect& big() { return bytes({29, 33, 17}); }
  Expect& normal() { return bytes({29, 33, 0}); }
  Expect& drawer() { return bytes({27, 112, 0, 25, 255}); }
  Expect& cut() { return bytes({29, 86, 66, 3}); }

  Expect& qrModel2() { return bytes({29, 40, 107, 4, 0, 49, 65, 50, 0}); }
  Expect& qrModuleSize(int s) { return bytes({29, 40, 107, 3, 0, 49, 67, s}); }
  Expect& qrLevelM() { return bytes({29, 40, 107, 3, 0, 49, 69, 49}); }
  // pL and pH as worked out by hand: data length + 3, low byte and high byte.
  Expect& qrStore(int pL, int pH, std::string_view data) {
    return bytes({29, 40, 107, pL, pH, 49, 80, 48}).text(data);
  }
  Expect& qrPrint() { return bytes({29, 40, 107, 3, 0, 49, 81, 48}); }

  EscposBytes get() const { return bytes_; }

private:
  EscposBytes bytes_;
};

// A readable listing of a byte stream for failure messages: one printed line per line, other
// bytes as <numbers>.
inline std::string describe(const EscposBytes& bytes) {
  std::string out;
  for (std::uint8_t b : bytes) {
    if (b == 10) {
      out += "|\n";
    } else if (b >= 32 && b < 127) {
      out += static_cast<char>(b);
    } else {
      out += '<' + std::to_string(b) + '>';
    }
  }
  return out;
}

// A receipt read the way the printer would, knowing only the commands receipts may use. Each
// command is named in `commands`; `lines` holds the printed text lines; `stray` is set when a
// control byte appears that is not part of one of those commands.
struct ReadReceipt {
  std::vector<std::string> commands;
  std::vector<std::string> lines;
  bool stray = false;
};

inline ReadReceipt readReceipt(const EscposBytes& bytes) {
  struct Known {
    const char* name;
    std::vector<std::uint8_t> bytes;
  };
  const std::vector<Known> known = {
      {"init", {27, 64}},
      {"left", {27, 97, 0}},
      {"centre", {27, 97, 1}},
      {"bold on", {27, 69, 1}},
      {"bold off", {27, 69, 0}},
      {"big", {29, 33, 17}},
      {"normal", {29, 33, 0}},
      {"drawer", {27, 112, 0, 25, 255}},
      {"cut", {29, 86, 66, 3}},
      {"qr model", {29, 40, 107, 4, 0, 49, 65, 50, 0}},
      {"qr size 4", {29, 40, 107, 3, 0, 49, 67, 4}},
      {"qr size 6", {29, 40, 107, 3, 0, 49, 67, 6}},
      {"qr level", {29, 40, 107, 3, 0, 49, 69, 49}},
      {"qr print", {29, 40, 107, 3, 0, 49, 81, 48}},
  };
  ReadReceipt out;
  std::string line;
  std::size_t at = 0;
  auto startsWith = [&](const std::vector<std::uint8_t>& command) {
    return bytes.size() - at >= command.size() &&
           std::equal(command.begin(), command.end(), bytes.begin() + at);
  };
  while (at < bytes.size()) {
    const std::uint8_t b = bytes[at];
    if (b == 27 || b == 29) {
      const auto command = std::find_if(known.begin(), known.end(),
                                        [&](const Known& k) { return startsWith(k.bytes); });
      if (command != known.end()) {
        out.commands.push_back(command->name);
        at += command->bytes.size();
        continue;
      }
      if (bytes.size() - at >= 8 && bytes[at + 1] == 40 && bytes[at + 2] == 107 &&
          bytes[at + 5] == 49 && bytes[at + 6] == 80 && bytes[at + 7] == 48) {
        const std::size_t stored = bytes[at + 3] + 256u * bytes[at + 4];
        out.commands.push_back("qr store " + std::to_string(stored - 3));
        at += 5 + stored;
        continue;
      }
      out.stray = true;
      ++at;
    } else if (b == 10) {
      out.lines.push_back(std::move(line));
      line.clear();
      ++at;
    } else {
      if (b < 32 || b == 127) out.stray = true;
      line += static_cast<char>(b);
      ++at;
    }
  }
  if (!line.empty()) out.lines.push_back(std::move(line));
  return out;
}

} // namespace vx::printing::escpos_test
