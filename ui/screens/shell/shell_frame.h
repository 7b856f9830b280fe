#pragma once

#include "ui/runtime/loop.h"
#include "ui/runtime/owner.h"
#include "ui/runtime/route_table.h"
#include "ui/runtime/task.h"

#include <memory>
#include <set>
#include <string>

namespace vx::shell {

class CommandPalette;

// What the frame's parts share: which panels are open, and the actions they take. Owned by the
// `(app)` layout; the handlers the parts render die with it.
class ShellFrame {
public:
  explicit ShellFrame(ui::Owner& owner) : owner_(owner) {}
  ShellFrame(const ShellFrame&) = delete;
  ShellFrame& operator=(const ShellFrame&) = delete;

  bool drawerOpen = false;
  bool moreOpen = false;
  bool businessMenuOpen = false;
  // A navigation of the frame was refused because a form has unsaved changes; the bar says so
  // until nothing is unsaved any more.
  bool leaveRefused = false;
  std::set<std::string> openEntries; // sidebar entries whose sub-entries were toggled open

  // Opens a route unless it is already the one shown.
  void navigate(const std::string& target);
  // Closes the panels at once and opens the route a moment later, once they have gone.
  void navigateAfter(const std::string& target, ui::Millis delayMs);
  // Cmd/Ctrl+K: opens the command palette, or closes it.
  void togglePalette();
  bool paletteOpen() const;
  // "Log out" with its confirmation.
  void logOut();
  void closePanels();

  void spawn(ui::Task<void> task) { owner_.spawn(std::move(task)); }

private:
  ui::Task<void> runPalette();
  ui::Task<void> later(std::string target, ui::Millis delayMs);

  ui::Owner& owner_;
  CommandPalette* palette_ = nullptr;
  ui::WeakRef<CommandPalette> paletteRef_;
};

// The palette waits this long after closing before it navigates; the More panel 100 ms.
inline constexpr ui::Millis kPaletteNavigateDelayMs = 80;
inline constexpr ui::Millis kMoreNavigateDelayMs = 100;

// True when `target` names the place already shown (groups and query aside).
bool isCurrentPlace(const std::string& target);

} // namespace vx::shell
