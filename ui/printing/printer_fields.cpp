/*
 * Cleans typed text into values the configuration can hold, with no error path: text that makes no
 * port number gives the default port.
 */
#include "ui/printing/printer_fields.h"

#include "ui/printing/printer_config.h"
#include "ui/runtime/record_text.h"

#include <algorithm>
#include <cctype>

namespace vx::printer {

namespace {

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

bool isWindowsComPort(std::string_view name) {
  // Covers the three reads below and demands a digit: for "COM" alone, all_of would see an empty
  // range and return true.
  if (name.size() < 4) return false;
  auto lower = [](char c) {
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  };
  if (lower(name[0]) != 'c' || lower(name[1]) != 'o' || lower(name[2]) != 'm') return false;
  return std::all_of(name.begin() + 3, name.end(), isDigit);
}

} // namespace

std::string hostFromField(std::string_view text) {
  return trimmed(text);
}

int portFromField(std::string_view text) {
  constexpr long kMaxPort = 65535;
  long port = 0;
  for (char c : text) {
    if (!isDigit(c)) continue;
    // For "91a00" the value grows 9, 91, 910, 9100, with the letter skipped above.
    port = port * 10 + (c - '0');
    if (port > kMaxPort) return kDefaultPrinterPort; // stop before the number can overflow
  }
  return port > 0 ? static_cast<int>(port) : kDefaultPrinterPort;
}

std::string comPortFromField(std::string_view text) {
  std::string name = trimmed(text);
  if (isWindowsComPort(name)) {
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  }
  return name;
}

} // namespace vx::printer
