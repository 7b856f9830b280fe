#include "host/platform/page_messages.h"

#include <algorithm>
#include <array>
#include <nlohmann/json.hpp>

namespace vx::platform {

namespace {
constexpr std::array<std::string_view, 12> kViewMessages = {
    "hello",   "ack",   "event", "size",         "visibility", "history",
    "pointer", "fonts", "file",  "effectResult", "frame",      "error"};
} // namespace

std::optional<std::string> admitPageMessage(std::string_view text) {
  if (text.size() > kMaxPageMessageBytes) return std::nullopt;
  auto m = nlohmann::json::parse(text, nullptr, false);
  if (!m.is_object()) return std::nullopt;
  auto t = m.find("t");
  if (t == m.end() || !t->is_string()) return std::nullopt;
  const auto& type = t->get_ref<const std::string&>();
  if (std::find(kViewMessages.begin(), kViewMessages.end(), type) == kViewMessages.end())
    return std::nullopt;
  return type;
}

} // namespace vx::platform
