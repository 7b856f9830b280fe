/*
 * Keeps dirty forms as a stack with at most one entry per owner: a registration drops the owner's
 * old entry before pushing, so registering again moves that form to the top.
 */
#include "ui/screens/shell/unsaved_changes_store.h"

#include <algorithm>

namespace vx::shell {

namespace {
void removeOwner(UnsavedChangesState& s, std::string_view owner) {
  std::erase_if(s.stack, [&](const UnsavedEntry& e) { return e.owner == owner; });
  // Without this the next form to become dirty would find the bar still disabled as saving.
  if (s.stack.empty()) s.isSaving = false;
}
} // namespace

void UnsavedChangesStore::setUnsaved(bool dirty, SaveAction save, DiscardAction discard,
                                     std::string owner) {
  const std::uint64_t registration = nextRegistration_++;
  set([&](UnsavedChangesState& s) {
    removeOwner(s, owner);
    if (dirty) s.stack.push_back({owner, std::move(save), std::move(discard), registration});
  });
}

void UnsavedChangesStore::release(std::string_view owner) {
  set([&](UnsavedChangesState& s) { removeOwner(s, owner); });
}

void UnsavedChangesStore::setSaving(bool saving) {
  set([&](UnsavedChangesState& s) { s.isSaving = saving && !s.stack.empty(); });
}

void UnsavedChangesStore::clear() {
  replace(UnsavedChangesState{});
}

} // namespace vx::shell
