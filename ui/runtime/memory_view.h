#pragma once

#include "ui/runtime/view.h"

#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace vx::ui {

// The view of tests: keeps what the interface sent, acknowledges renders at once (unless told
// not to), and answers effects with outcomes the test scripted.
class MemoryView final : public View {
public:
  void send(std::string message) override;

  // Plays the page: hands a message to the interface.
  void pageSend(const nlohmann::json& message) { deliver(message.dump()); }
  // Hands the page's text over as it is (which need not be a message at all).
  void pageSendText(std::string text) { deliver(std::move(text)); }

  // The answer to every later effect of a kind ({"ok":false} for a refused copy, …). Without
  // one, effects succeed ("saved", "granted", "started").
  void scriptEffect(const std::string& kind, nlohmann::json result) {
    scripted_[kind] = std::move(result);
  }
  // Effects of this kind are kept unanswered until answerEffect is called.
  void holdEffects(const std::string& kind) { held_[kind] = true; }
  void answerEffect(std::uint64_t id, nlohmann::json result);

  bool autoAck = true;
  std::vector<nlohmann::json> renders; // every render message
  std::vector<nlohmann::json> effects; // every effect message
  std::vector<nlohmann::json> other;
  std::vector<nlohmann::json> all; // every message, in the order the page would get them

  const nlohmann::json* lastRender() const { return renders.empty() ? nullptr : &renders.back(); }
  std::vector<nlohmann::json> effectsOfKind(const std::string& kind) const;

private:
  std::map<std::string, nlohmann::json> scripted_;
  std::map<std::string, bool> held_;
};

} // namespace vx::ui
