/*
 * Plays the page in tests: each message the interface sends is parsed and filed by its t, and
 * renders and effects can be answered from within send itself. Answers go back through deliver as
 * JSON text, just as pageSend hands messages over.
 */
#include "ui/runtime/memory_view.h"

namespace vx::ui {

using nlohmann::json;

namespace {
json defaultOutcome(const std::string& kind) {
  if (kind == "save") return {{"ok", true}, {"value", "saved"}};
  if (kind == "notifyPermission" || kind == "notifyRequest")
    return {{"ok", true}, {"value", "granted"}};
  if (kind == "camera") return {{"ok", true}, {"value", "started"}};
  return {{"ok", true}};
}
} // namespace

void MemoryView::send(std::string message) {
  json m = json::parse(message, nullptr, false);
  // With exceptions turned off, text that is not JSON parses to a discarded value, which is no
  // object and ends here too.
  if (!m.is_object()) return;
  all.push_back(m);
  const std::string type = m.value("t", "");
  if (type == "render") {
    // Read before m is moved into renders, because the ack still needs it.
    auto seq = m.value("seq", std::uint64_t{0});
    renders.push_back(std::move(m));
    if (autoAck) deliver(json{{"t", "ack"}, {"seq", seq}}.dump());
  } else if (type == "effect") {
    effects.push_back(m);
    if (!m.value("reply", false)) return;
    const std::string kind = m.value("kind", "");
    // Holding wins over a scripted result: the effect is recorded but waits for answerEffect.
    if (held_.count(kind)) return;
    auto it = scripted_.find(kind);
    json result = it != scripted_.end() ? it->second : defaultOutcome(kind);
    answerEffect(m.value("id", std::uint64_t{0}), std::move(result));
  } else {
    other.push_back(std::move(m));
  }
}

void MemoryView::answerEffect(std::uint64_t id, json result) {
  // Set last, so a t or id in the scripted result cannot replace the real ones.
  result["t"] = "effectResult";
  result["id"] = id;
  deliver(result.dump());
}

std::vector<json> MemoryView::effectsOfKind(const std::string& kind) const {
  std::vector<json> out;
  for (const auto& e : effects) {
    if (e.value("kind", "") == kind) out.push_back(e);
  }
  return out;
}

} // namespace vx::ui
