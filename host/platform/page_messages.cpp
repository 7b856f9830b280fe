#include "host/platform/page_messages.h"

#include "ui/runtime/page_message.h"

#include <nlohmann/json.hpp>

namespace vx::platform {

std::optional<std::string> admitPageMessage(std::string_view text) {
  if (text.size() > kMaxPageMessageBytes) return std::nullopt;
  auto m = nlohmann::json::parse(text, nullptr, false);
  if (!m.is_object()) return std::nullopt;
  auto t = m.find("t");
  if (t == m.end() || !t->is_string()) return std::nullopt;
  const auto& type = t->get_ref<const std::string&>();
  // The fields are the interface's to check (ui/runtime/page_message.h); here only the kind.
  if (!ui::isPageMessageKind(type)) return std::nullopt;
  return type;
}

} // namespace vx::platform
