#include "ui/runtime/handler_table.h"

namespace vx::ui {

void HandlerTable::beginRender(std::uint64_t renderSeq) {
  renders_.emplace_back(renderSeq, std::vector<std::string>{});
}

std::string HandlerTable::add(const html::Handler& handler) {
  std::string id = "h" + std::to_string(nextId_++);
  handlers_.emplace(id, handler);
  if (renders_.empty()) renders_.emplace_back(0, std::vector<std::string>{});
  renders_.back().second.push_back(id);
  return id;
}

void HandlerTable::discardCurrent() {
  if (renders_.empty()) return;
  for (const auto& id : renders_.back().second)
    handlers_.erase(id);
  renders_.pop_back();
}

void HandlerTable::prune() {
  while (renders_.size() > kRendersKept) {
    for (const auto& id : renders_.front().second)
      handlers_.erase(id);
    renders_.pop_front();
  }
}

const html::Handler* HandlerTable::find(const std::string& id, const std::string& type) const {
  auto it = handlers_.find(id);
  if (it == handlers_.end()) return nullptr;
  if (it->second.type != type) return nullptr;
  if (!it->second.ownerAlive()) return nullptr;
  return &it->second;
}

} // namespace vx::ui
