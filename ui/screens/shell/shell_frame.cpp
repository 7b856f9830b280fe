#include "ui/screens/shell/shell_frame.h"

#include "ui/runtime/app.h"
#include "ui/screens/shell/command_palette.h"
#include "ui/screens/shell/kiosk_gate.h"
#include "ui/screens/shell/sign_out.h"
#include "ui/screens/shell/unsaved_changes_store.h"

namespace vx::shell {

bool isCurrentPlace(const std::string& target) {
  auto parsed = ui::parseTarget(target);
  std::string path;
  for (const auto& s : parsed.segments) {
    if (!ui::isGroupSegment(s)) path += "/" + s;
  }
  if (path.empty()) path = "/";
  const ui::RouteMatch* current = ui::App::current().router().current();
  return current && current->path == path && current->query == parsed.query;
}

void ShellFrame::navigate(const std::string& target) {
  closePanels();
  if (isCurrentPlace(target)) return;
  if (kioskModeActive()) return; // the kiosk shows the till and nothing else
  // Leaving a form with unsaved changes by the frame's navigation is refused: the form would
  // stay below the new page and its bar with it, saving or discarding a form nobody sees.
  if (useUnsavedChangesStore().state().isDirty()) {
    leaveRefused = true;
    return;
  }
  ui::App::current().router().push(target);
}

void ShellFrame::closePanels() {
  drawerOpen = false;
  moreOpen = false;
  businessMenuOpen = false;
}

ui::Task<void> ShellFrame::later(std::string target, ui::Millis delayMs) {
  co_await ui::delay(delayMs);
  navigate(target);
}

void ShellFrame::navigateAfter(const std::string& target, ui::Millis delayMs) {
  closePanels();
  spawn(later(target, delayMs));
}

ui::Task<void> ShellFrame::runPalette() {
  auto sheet = std::make_unique<CommandPalette>();
  palette_ = sheet.get();
  paletteRef_ = sheet->weakRef(sheet.get());
  auto choice = co_await ui::App::current().dialogs().open<std::string>(std::move(sheet));
  palette_ = nullptr;
  if (!choice) co_return;
  co_await ui::delay(kPaletteNavigateDelayMs);
  navigate(*choice);
}

bool ShellFrame::paletteOpen() const {
  // The palette may have been taken down by others (the dialogs cleared at sign-out).
  return palette_ && paletteRef_;
}

void ShellFrame::togglePalette() {
  if (paletteOpen()) {
    palette_->close();
    return;
  }
  // The palette searches the shop's customers, orders and products: never at a kiosk.
  if (kioskModeActive()) return;
  auto& app = ui::App::current();
  if (!app.dialogs().empty()) return; // a question is being asked: answer it first
  closePanels();
  spawn(runPalette()); // runs until the palette is up
  app.effects().focus("#palette-input");
}

void ShellFrame::logOut() {
  closePanels();
  // App-wide work: signing out takes the shell (and this frame) down before it has finished.
  ui::App::current().spawn(session::confirmAndLogout());
}

} // namespace vx::shell
