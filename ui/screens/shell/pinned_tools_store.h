#pragma once

#include "ui/core/storage/persisted_store.h"

#include <string>
#include <string_view>
#include <vector>

namespace vx::shell {

struct PinnedToolsState {
  std::vector<std::string> pinnedSlugs{"order-printer"};
  bool operator==(const PinnedToolsState&) const = default;
};

// The tools pinned to the sidebar and the More panel (`usePinnedToolsStore`), persisted under
// "pinned_tools" as the whole list of slugs. A stored value that is not an array of texts
// leaves the default list.
class PinnedToolsStore : public storage::PersistedStore<PinnedToolsState> {
public:
  PinnedToolsStore();
  explicit PinnedToolsStore(storage::Database& db);

  const std::vector<std::string>& pinnedSlugs() const { return state().pinnedSlugs; }
  // Appends a slug not pinned yet.
  void pin(std::string_view slug);
  void unpin(std::string_view slug);
  void togglePin(std::string_view slug);
  bool isPinned(std::string_view slug) const;
};

inline constexpr std::string_view kPinnedToolsKey = "pinned_tools";

PinnedToolsStore& usePinnedToolsStore();

} // namespace vx::shell
