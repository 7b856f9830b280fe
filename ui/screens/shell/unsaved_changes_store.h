#pragma once

#include "ui/runtime/context.h"
#include "ui/runtime/store.h"
#include "ui/runtime/task.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vx::shell {

using SaveAction = std::function<ui::Task<void>()>;
using DiscardAction = std::function<void()>;

// One form screen with changes not saved yet.
struct UnsavedEntry {
  std::string owner;
  SaveAction save;
  DiscardAction discard;
  std::uint64_t registration = 0; // tells two registrations of one owner apart

  bool operator==(const UnsavedEntry& o) const {
    return owner == o.owner && registration == o.registration;
  }
};

struct UnsavedChangesState {
  std::vector<UnsavedEntry> stack; // newest last
  bool isSaving = false;

  bool isDirty() const { return !stack.empty(); }
  // The actions of the newest entry (empty when nothing is dirty).
  SaveAction onSave() const { return stack.empty() ? SaveAction() : stack.back().save; }
  DiscardAction onDiscard() const { return stack.empty() ? DiscardAction() : stack.back().discard; }

  bool operator==(const UnsavedChangesState&) const = default;
};

inline constexpr std::string_view kLegacyOwner = "__legacy__";

// The stack of form screens with unsaved changes (`useUnsavedChangesStore`); the shell's
// "Unsaved changes" bar acts on the newest entry.
class UnsavedChangesStore : public ui::Store<UnsavedChangesState> {
public:
  // Removes the owner's entry and, when `dirty`, pushes a new one on top.
  void setUnsaved(bool dirty, SaveAction save, DiscardAction discard,
                  std::string owner = std::string(kLegacyOwner));
  void release(std::string_view owner);
  void setSaving(bool saving);
  void clear();

private:
  std::uint64_t nextRegistration_ = 1;
};

inline UnsavedChangesStore& useUnsavedChangesStore() {
  return ui::use<UnsavedChangesStore>();
}

} // namespace vx::shell
