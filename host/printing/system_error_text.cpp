#include "host/printing/system_error_text.h"

#include <fmt/format.h>
#include <string.h>

namespace vx::printing {
namespace {

// strerror_r comes in two flavours (GNU returns the text, POSIX fills the buffer); overloads pick
// whichever the C library declares.
[[maybe_unused]] std::string fromStrerrorR(const char* text, const char*) {
  return text;
}
[[maybe_unused]] std::string fromStrerrorR(int status, const char* buffer) {
  return status == 0 ? std::string(buffer) : std::string();
}

} // namespace

std::string systemErrorText(int error) {
  char buffer[256] = {};
  std::string text = fromStrerrorR(::strerror_r(error, buffer, sizeof buffer), buffer);
  return text.empty() ? fmt::format("error {}", error) : text;
}

} // namespace vx::printing
