/*
 * Asks before signing out and offers to send waiting changes first. confirmAndLogout reads the
 * pending count, shows it in a SignOutDialog and acts on the choice that comes back; an incomplete
 * sync leads to another round with a fresh count and an error line. The dialog only reports a
 * choice, while syncing and logging out happen in the coroutine.
 */
#include "ui/screens/shell/sign_out.h"

#include "ui/core/session/auth_store.h"
#include "ui/core/session/session_sync.h"
#include "ui/runtime/app.h"
#include "ui/runtime/dialogs.h"

#include <fmt/format.h>

namespace vx::session {

using namespace html;

namespace {

enum class SignOutChoice { Cancel, SyncFirst, LogOut };

class SignOutDialog final : public ui::Sheet<SignOutChoice> {
public:
  SignOutDialog(std::size_t unsent, bool syncFailed) : unsent_(unsent), syncFailed_(syncFailed) {}

  Node render() override {
    Node actions =
        div(cls("dialog-actions"), button(cls("btn btn-secondary"), "Cancel",
                                          onClick([this] { close(SignOutChoice::Cancel); })));
    if (unsent_ > 0) {
      actions.append(button(cls("btn btn-secondary"), "Sync first",
                            onClick([this] { close(SignOutChoice::SyncFirst); })));
    }
    actions.append(button(cls("btn btn-danger"), unsent_ > 0 ? "Log out anyway" : "Log out",
                          onClick([this] { close(SignOutChoice::LogOut); })));
    return div(cls("dialog sign-out-dialog"), role("alertdialog"), attr("aria-modal", "true"),
               h2(cls("dialog-title"), "Log out"),
               p(cls("dialog-message"), "Are you sure you want to log out?"),
               when(unsent_ > 0,
                    div(cls("dialog-body column gap-xs"),
                        p(cls("text-warning semibold"), unsentChangesText(unsent_) + "."),
                        when(syncFailed_, p(cls("text-error"), "They could not be sent just now.")),
                        p(cls("muted text-sm"),
                          "Sync first to send them now. If you log out anyway they are kept on "
                          "this device and sent the next time this account signs in."))),
               std::move(actions));
  }
  // Closing the sheet without pressing a button counts as Cancel, so it cannot sign anyone out.
  void dismiss() override { close(SignOutChoice::Cancel); }

private:
  std::size_t unsent_;
  bool syncFailed_;
};

std::unique_ptr<ui::Sheet<SignOutChoice>> makeDialog(std::size_t unsent, bool syncFailed) {
  return std::make_unique<SignOutDialog>(unsent, syncFailed);
}

} // namespace

// Zero takes the plural form; the dialog avoids showing it by testing unsent_ > 0 first.
std::string unsentChangesText(std::size_t count) {
  if (count == 1) return "1 change hasn't reached the server yet";
  return fmt::format("{} changes haven't reached the server yet", count);
}

ui::Task<void> confirmAndLogout() {
  auto& store = useAuthStore();
  if (!store.state().isAuthenticated) co_return;
  auto& dialogs = ui::App::current().dialogs();
  bool syncFailed = false;
  for (;;) {
    // Counted again each round, since a sync may send only part: with 3 waiting and 2 sent, the
    // next dialog says 1.
    std::size_t unsent = sessionSync().pendingForSignOut();
    auto choice = co_await dialogs.open<SignOutChoice>(makeDialog(unsent, syncFailed));
    SignOutChoice answer = choice.value_or(SignOutChoice::Cancel);
    if (answer == SignOutChoice::Cancel) co_return;
    if (answer == SignOutChoice::LogOut) break;
    bool sent = co_await sessionSync().syncNow();
    // Both tests are needed: a sync that reports success while a change is still pending asks
    // again instead of signing out.
    if (sent && sessionSync().pendingForSignOut() == 0) break;
    syncFailed = true;
  }
  // The session may have ended during the waits above, so the check at the top no longer suffices.
  if (store.state().isAuthenticated) co_await store.logout();
}

} // namespace vx::session
