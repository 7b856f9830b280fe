#pragma once

#include "ui/runtime/html.h"

#include <cstdint>
#include <deque>
#include <string>
#include <unordered_map>

namespace vx::ui {

// Handler ids of the renders the page may still be showing. An id is never reused, so an event
// sent from an older render reaches the closure that element had then, or nothing.
class HandlerTable {
public:
  static constexpr std::size_t kRendersKept = 8;

  // Starts a render: handlers registered from now on belong to it.
  void beginRender(std::uint64_t renderSeq);
  std::string add(const html::Handler& handler);
  // Forgets the handlers of the render being built (it was not sent).
  void discardCurrent();
  // Drops renders older than the newest kRendersKept.
  void prune();

  // The handler for an id and event type, if it is known and its owner is still shown.
  const html::Handler* find(const std::string& id, const std::string& type) const;
  std::size_t size() const { return handlers_.size(); }

private:
  std::unordered_map<std::string, html::Handler> handlers_;
  std::deque<std::pair<std::uint64_t, std::vector<std::string>>> renders_;
  std::uint64_t nextId_ = 1;
};

} // namespace vx::ui
