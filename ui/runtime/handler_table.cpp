/*
 * Leads the ids written into the page's markup back to closures inside rendered trees. Each render
 * covers the ids from firstId up to, not including, endId, and holds its tree because the map
 * stores bare pointers into it. Call beginRender before a render's add calls, or prune cannot find
 * their ids.
 */
#include "ui/runtime/handler_table.h"

#include <charconv>

namespace vx::ui {

void HandlerTable::beginRender(std::shared_ptr<const html::Node> tree) {
  renders_.push_back(Render{std::move(tree), nextId_, nextId_});
}

std::string HandlerTable::add(const html::Handler* handler) {
  std::uint64_t id = nextId_++;
  handlers_.emplace(id, handler);
  if (!renders_.empty()) renders_.back().endId = nextId_;
  char buffer[24] = {'h'};
  auto [end, ec] = std::to_chars(buffer + 1, buffer + sizeof buffer, id);
  (void)ec;
  return std::string(buffer, end);
}

void HandlerTable::rebindLast(std::shared_ptr<const html::Node> tree,
                              const std::vector<const html::Handler*>& handlers) {
  if (renders_.empty()) return;
  Render& last = renders_.back();
  // With firstId 5 and endId 8, exactly three handlers fit ids 5, 6 and 7; another count changes
  // nothing.
  if (last.endId - last.firstId != handlers.size()) return;
  for (std::size_t i = 0; i < handlers.size(); ++i)
    handlers_[last.firstId + i] = handlers[i];
  last.tree = std::move(tree);
}

void HandlerTable::prune() {
  while (renders_.size() > kRendersKept) {
    for (std::uint64_t id = renders_.front().firstId; id < renders_.front().endId; ++id)
      handlers_.erase(id);
    renders_.pop_front();
  }
}

const html::Handler* HandlerTable::find(const std::string& id, const std::string& type) const {
  if (id.size() < 2 || id[0] != 'h') return nullptr;
  std::uint64_t number = 0;
  auto [end, ec] = std::from_chars(id.data() + 1, id.data() + id.size(), number);
  // The digits must fill the rest: "h12" parses, "h12x" does not.
  if (ec != std::errc() || end != id.data() + id.size()) return nullptr;
  auto it = handlers_.find(number);
  if (it == handlers_.end()) return nullptr;
  if (it->second->type != type) return nullptr;
  if (!it->second->ownerAlive()) return nullptr;
  return it->second;
}

} // namespace vx::ui
