/*
 * Decides whether a route may be shown and which frame goes around its content. The guard answers
 * with a redirect or nothing; wrap then picks kiosk, full-screen, wide or narrow, in that order,
 * and moves the content into exactly one of them. The frame object is shared by the bars, the
 * panels and the shortcut, so what one opens another can close.
 */
#include "ui/screens/shell/app_layout.h"

#include "ui/core/notifications/notifications_poller.h"
#include "ui/core/session/auth_store.h"
#include "ui/screens/shell/expandable_tab_bar.h"
#include "ui/screens/shell/kiosk_gate.h"
#include "ui/screens/shell/mobile_frame.h"
#include "ui/screens/shell/navigation.h"
#include "ui/screens/shell/pinned_tools_store.h"
#include "ui/screens/shell/responsive.h"
#include "ui/screens/shell/sidebar.h"
#include "ui/screens/shell/top_navbar.h"
#include "ui/screens/shell/unsaved_changes_store.h"

namespace vx::shell {

using namespace html;

// The sign-in test comes first, so a signed-out kiosk goes to the login. In kiosk mode "pos" must
// be a whole segment of the path, at any depth; the redirect's own target has it, so the guard
// lets that route through and does not loop.
std::optional<std::string> appGuard(const ui::RouteMatch& route) {
  if (!session::useAuthStore().state().isAuthenticated) return "/(auth)/login";
  if (kioskModeActive()) {
    const auto words = pathSegments(route.path);
    if (std::find(words.begin(), words.end(), "pos") == words.end()) return "/(app)/pos";
  }
  return std::nullopt;
}

AppLayout::AppLayout() : frame_(*this) {
}

// Defined here because the header only declares NotificationsPoller, and destroying the unique_ptr
// needs the complete type.
AppLayout::~AppLayout() = default;

void AppLayout::onMount() {
  loadKioskState();
  usePinnedToolsStore().hydrate();
  poller_ = std::make_unique<notifications::NotificationsPoller>();
}

// Runs once on each root that is built, kiosk roots excepted. The refused-leave mark lasts only
// while something is unsaved: the first pass that finds no dirty form clears it.
void AppLayout::decorate(Node& root) {
  // Cmd/Ctrl+K anywhere toggles the palette.
  root.append(hotkeys("Mod+K"));
  root.append(onHotkey([this](const Event&) { frame_.togglePalette(); }));
  // Leaving or reloading the page while a form is dirty asks first (the page reads this).
  if (useUnsavedChangesStore().state().isDirty())
    root.append(attr("data-confirm-unload", ""));
  else
    frame_.leaveRefused = false;
}

Node AppLayout::wide(Node content, const ui::RouteMatch& route) {
  Node root = div(cls("app-frame app-frame-wide"), TopNavbar(frame_, route),
                  div(cls("app-body"), Sidebar(frame_, route.path),
                      mainEl(cls("app-content"), std::move(content))));
  decorate(root);
  return root;
}

Node AppLayout::narrow(Node content, const ui::RouteMatch& route) {
  // Settings pages lose the tab bar and the "more" panel together but keep the drawer, so there is
  // still a menu to leave by.
  const bool withTabBar = !isSettingsPath(route.path);
  Node root = div(cls("app-frame app-frame-narrow"), MobileTopNavbar(frame_, route.path),
                  div(cls("app-body"), mainEl(cls("app-content"), std::move(content))),
                  when(withTabBar, ExpandableTabBar(frame_, route.path)),
                  when(withTabBar, MorePanel(frame_)), MobileDrawer(frame_, route.path));
  decorate(root);
  return root;
}

Node AppLayout::wrap(Node content, const ui::RouteMatch& route) {
  // A kiosk is a till a stranger stands at: none of the frame (its shortcuts, its palette, its
  // menus and links, the shop's data they show) is there, only the screen.
  if (kioskModeActive()) {
    // Nothing draws the panels in this branch, so their open state is cleared instead of being
    // left to reappear when kiosk mode ends.
    frame_.closePanels();
    return div(cls("app-frame app-frame-full app-frame-kiosk"), std::move(content));
  }
  // This comes after the kiosk test because a full-screen page still gets the shortcut and the
  // unsaved-changes mark, which a kiosk must not have.
  if (isFullScreenPath(route.path)) {
    Node root = div(cls("app-frame app-frame-full"), std::move(content));
    decorate(root);
    return root;
  }
  if (useResponsive().isDesktop) return wide(std::move(content), route);
  return narrow(std::move(content), route);
}

} // namespace vx::shell
