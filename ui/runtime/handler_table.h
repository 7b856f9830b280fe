#pragma once

#include "ui/runtime/html.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace vx::ui {

// Handler ids of the renders the page may still be showing. An id is never reused, so an event
// sent from an older render reaches the closure that element had then, or nothing. The table
// keeps those renders' trees alive and points into them: no closure is copied.
class HandlerTable {
public:
  static constexpr std::size_t kRendersKept = 8;

  // Starts a render of `tree`: handlers registered from now on belong to it.
  void beginRender(std::shared_ptr<const html::Node> tree);
  std::string add(const html::Handler* handler);
  // The render that was not sent because it showed the same markup as the last one sent: the
  // ids the page holds now lead to its handlers (same count, same order), so no closure that
  // captured state goes stale behind an unchanged screen.
  void rebindLast(std::shared_ptr<const html::Node> tree,
                  const std::vector<const html::Handler*>& handlers);
  // Drops renders older than the newest kRendersKept.
  void prune();

  // The handler for an id and event type, if it is known and its owner is still shown.
  const html::Handler* find(const std::string& id, const std::string& type) const;
  std::size_t size() const { return handlers_.size(); }

private:
  struct Render {
    std::shared_ptr<const html::Node> tree;
    std::uint64_t firstId;
    std::uint64_t endId;
  };
  std::unordered_map<std::uint64_t, const html::Handler*> handlers_;
  std::deque<Render> renders_;
  std::uint64_t nextId_ = 1;
};

} // namespace vx::ui
