/*
 * Decodes one JSON message from the page into an Event. A scalar key that is absent or holds
 * another JSON type gives an empty string, false or 0, so one decoder serves all event types
 * without asking which fields belong to which.
 */
#include "ui/runtime/event.h"

namespace vx::ui {

Event Event::fromJson(const nlohmann::json& m) {
  Event e;
  auto str = [&](const char* key) {
    auto it = m.find(key);
    return it != m.end() && it->is_string() ? it->get<std::string>() : std::string();
  };
  auto flag = [&](const char* key) {
    auto it = m.find(key);
    return it != m.end() && it->is_boolean() && it->get<bool>();
  };
  auto num = [&](const char* key) {
    auto it = m.find(key);
    return it != m.end() && it->is_number() ? it->get<double>() : 0.0;
  };
  e.type = str("type");
  e.value = str("value");
  e.checked = flag("checked");
  e.key = str("key");
  e.code = str("code");
  e.shift = flag("shift");
  e.ctrl = flag("ctrl");
  e.alt = flag("alt");
  e.meta = flag("meta");
  e.text = str("text");
  e.combo = str("combo");
  e.top = num("top");
  e.height = num("height");
  e.scrollHeight = num("scrollHeight");
  // Only a number stored as unsigned counts: 7 is taken, while -1, 7.5 or "7" leave the event
  // number at 0.
  if (auto n = m.find("n"); n != m.end() && n->is_number_unsigned())
    e.number = n->get<std::uint64_t>();
  if (auto files = m.find("files"); files != m.end() && files->is_array()) {
    for (const auto& f : *files) {
      // A non-object entry is dropped, so e.files can be shorter than the page's array.
      if (!f.is_object()) continue;
      PageFile file;
      file.transfer = f.value("transfer", "");
      file.name = f.value("name", "");
      file.type = f.value("type", "");
      file.size = f.value("size", std::int64_t{0});
      file.tooLarge = f.value("tooLarge", false);
      e.files.push_back(std::move(file));
    }
  }
  return e;
}

} // namespace vx::ui
