#include "host/platform/save_name.h"

namespace vx::platform {

// Cuts the path at the last slash of either kind, then filters, then trims. Trimming comes last so
// that a dot behind a dropped control byte is still removed.
std::string suggestedSaveName(std::string_view name) {
  auto slash = name.find_last_of("/\\");
  if (slash != std::string_view::npos) name = name.substr(slash + 1);
  std::string out;
  for (char c : name) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) continue;
    out += c;
  }
  while (!out.empty() && (out.front() == '.' || out.front() == ' '))
    out.erase(out.begin());
  while (!out.empty() && out.back() == ' ')
    out.pop_back();
  return out.empty() ? "download" : out;
}

} // namespace vx::platform
