#pragma once

#include "ui/screens/shell/unsaved_changes_store.h"

#include <memory>
#include <string>

namespace vx::shell {

// The screen-side half of the unsaved-changes guard (`useUnsavedChanges`). A form screen holds
// one as a member and calls use() on every render with its dirty flag and its actions; while
// the flag is true the shell shows "Unsaved changes" with "Discard" and "Save", a back
// navigation is absorbed, and quitting asks first.
//
//   class EditSupplierScreen final : public ui::Screen {
//     html::Node render() override {
//       unsaved_.use(isDirty(), [this] { return save(); }, [this] { discard(); });
//       ...
//     }
//     void onShow() override { unsaved_.onShow(); }
//     bool onBack() override { return unsaved_.onBack(); }
//     shell::UnsavedChanges unsaved_;
//   };
//
// use() registers only when the flag changes (and at the first call), before the frame around
// the screen is drawn in the same render, so the bar never lags behind the form. The latest
// actions given are always the ones run. After a successful save the screen itself makes its
// flag false (or calls clear on the store).
class UnsavedChanges {
public:
  UnsavedChanges();
  ~UnsavedChanges(); // releases the screen's entry
  UnsavedChanges(const UnsavedChanges&) = delete;
  UnsavedChanges& operator=(const UnsavedChanges&) = delete;

  // Returns isDirty unchanged.
  bool use(bool isDirty, SaveAction onSave, DiscardAction onDiscard);
  // The flag changed outside a render: a save that finished while another screen covers this
  // one (the bar saves the newest entry, which may not be the screen shown) must say so here,
  // as no render of this screen will.
  void setDirty(bool isDirty);

  // For the screen's onBack: true (stay) while this screen is dirty and the store is.
  bool onBack() const;
  // For the screen's onShow: a screen that comes back on top while dirty registers again, so
  // that its entry is the newest.
  void onShow();
  // Removes the entry now (also done by the destructor).
  void release();

  const std::string& ownerId() const { return owner_; }
  bool dirty() const { return dirty_; }

  // The actions the screen gave last.
  struct Latest {
    SaveAction save;
    DiscardAction discard;
  };

private:
  void registerNow();

  std::string owner_;
  bool used_ = false;
  bool dirty_ = false;
  std::shared_ptr<Latest> latest_ = std::make_shared<Latest>();
  ui::Context* context_ = nullptr;
};

// "unsaved-" followed by a random base-36 text.
std::string newUnsavedOwnerId();

// For the desktop host's quit path ("Quit Vendrix" in the tray menu, the platform's quit
// command), run on the interface thread: true at once when no form has unsaved changes;
// otherwise asks "Quit Vendrix?" in the window's own dialog and answers true only when the
// person chooses to quit anyway. The host quits only on true (closing the window only hides it,
// so this is the one place work can be lost).
ui::Task<bool> confirmQuitWithUnsavedChanges();

} // namespace vx::shell
