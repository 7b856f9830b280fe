/*
 * Keeps the list of pinned tool slugs and converts it to and from a plain JSON array for the
 * persisted store. Each method that changes the list hydrates first and then works on the stored
 * pins.
 */
#include "ui/screens/shell/pinned_tools_store.h"

#include <algorithm>

namespace vx::shell {

using nlohmann::json;

namespace {

std::optional<PinnedToolsState> parse(const json& stored, const PinnedToolsState&) {
  if (!stored.is_array()) return std::nullopt;
  PinnedToolsState s;
  // A new state already holds the default pin. Without the clear, a stored empty list would load
  // as ["order-printer"].
  s.pinnedSlugs.clear();
  for (const auto& slug : stored) {
    // One element of another type rejects the whole list, not just that element.
    if (!slug.is_string()) return std::nullopt;
    s.pinnedSlugs.push_back(slug.get<std::string>());
  }
  return s;
}

json serialize(const PinnedToolsState& s) {
  return json(s.pinnedSlugs);
}

} // namespace

PinnedToolsStore::PinnedToolsStore() : PinnedToolsStore(ui::use<storage::Database>()) {
}

PinnedToolsStore::PinnedToolsStore(storage::Database& db)
    : PersistedStore(db, storage::PersistedKey::plain(std::string(kPinnedToolsKey)),
                     PinnedToolsState{}, parse, serialize) {
}

bool PinnedToolsStore::isPinned(std::string_view slug) const {
  const auto& pins = state().pinnedSlugs;
  return std::find(pins.begin(), pins.end(), slug) != pins.end();
}

// A change before the stored list was read would write the default list over it: read it first.
void PinnedToolsStore::pin(std::string_view slug) {
  hydrate();
  // Keeps slugs unique and leaves an existing pin in its place.
  if (isPinned(slug)) return;
  set([&](PinnedToolsState& s) { s.pinnedSlugs.emplace_back(slug); });
}

void PinnedToolsStore::unpin(std::string_view slug) {
  hydrate();
  set([&](PinnedToolsState& s) {
    // Removes every copy, since a stored list is loaded without a check for duplicates.
    std::erase_if(s.pinnedSlugs, [&](const std::string& p) { return p == slug; });
  });
}

void PinnedToolsStore::togglePin(std::string_view slug) {
  // Must come before isPinned, or the choice would rest on the default list.
  hydrate();
  if (isPinned(slug))
    unpin(slug);
  else
    pin(slug);
}

PinnedToolsStore& usePinnedToolsStore() {
  return ui::use<PinnedToolsStore>();
}

} // namespace vx::shell
