/*
 * Draws the narrow frame's top bar and its slide-in menu. The bar's menu button sets
 * `frame.drawerOpen`, which makes MobileDrawer return its layer instead of nothing. The drawer is
 * put together on each call from the current router's routes and the pinned tools, so it keeps no
 * state of its own. The handlers hold the frame by reference, so it must outlive the nodes.
 */
#include "ui/screens/shell/mobile_frame.h"

#include "ui/runtime/app.h"
#include "ui/screens/notifications/notification_button.h"
#include "ui/screens/shell/navigation.h"
#include "ui/screens/shell/pinned_tools_store.h"
#include "ui/screens/shell/sidebar.h"
#include "ui/screens/shell/sync_controls.h"
#include "ui/screens/shell/top_navbar.h"
#include "ui/screens/shell/unsaved_changes_store.h"

namespace vx::shell {

using namespace html;

Node MobileTopNavbar(ShellFrame& frame, std::string_view) {
  // Read once and used twice: unsaved changes replace the logo with their bar and also drop the
  // search button. The menu button, the offline toggle and the bell stay in both cases.
  const bool dirty = useUnsavedChangesStore().state().isDirty();
  Node middle = dirty ? UnsavedChangesBar(frame)
                      : button(cls("top-logo grow"), ariaLabel("Home"),
                               img(src("/images/wordmark.svg"), attr("alt", "Vendrix")),
                               onClick([&frame] { frame.navigate("/(app)/(tabs)"); }));
  return header(cls("mobile-navbar"),
                button(cls("btn btn-ghost btn-icon bar-button"), ariaLabel("Open menu"),
                       attr("aria-expanded", frame.drawerOpen ? "true" : "false"),
                       iconNode("menu-outline"), onClick([&frame] { frame.drawerOpen = true; })),
                std::move(middle),
                div(cls("row gap-xs"), offlineToggleSlot(),
                    when(!dirty, button(cls("btn btn-ghost btn-icon bar-button"),
                                        ariaLabel("Search"), iconNode("search-outline"),
                                        onClick([&frame] { frame.togglePalette(); }))),
                    notifications::NotificationButton()));
}

Node MobileDrawer(ShellFrame& frame, std::string_view path) {
  // While closed, the tree is not built at all, so neither the routes nor the pins are read.
  if (!frame.drawerOpen) return nothing();
  Node tree = nav(cls("drawer-tree scroll grow"), ariaLabel("Main"));
  // The `true` asks for the narrow tree, which keeps the entries marked `narrowOnly`. Without it
  // they would be missing here too.
  for (const auto& section : navigationTree(ui::App::current().router().routes(), true))
    tree.append(navSectionNode(frame, section, path, true));
  // navigationTree leaves the tools out, so their section is added last, after the sections the
  // routes declare.
  tree.append(navSectionNode(frame, toolsSection(usePinnedToolsStore().pinnedSlugs()), path, true));
  // The backdrop, the Escape key and the close button all do the same thing: they clear
  // `drawerOpen`, and nothing else. A new way to close the drawer needs only that flag.
  return div(
      cls("drawer-layer"),
      div(cls("drawer-backdrop"), attr("aria-hidden", "true"),
          onClick([&frame] { frame.drawerOpen = false; })),
      aside(cls("drawer"), role("dialog"), ariaLabel("Menu"), attr("aria-modal", "true"),
            hotkeys("Escape"), onHotkey([&frame](const Event&) { frame.drawerOpen = false; }),
            div(cls("drawer-head row between"),
                img(cls("drawer-logo"), src("/images/wordmark.svg"), attr("alt", "Vendrix")),
                button(cls("btn btn-ghost btn-icon"), ariaLabel("Close menu"),
                       iconNode("close-outline"), onClick([&frame] { frame.drawerOpen = false; }))),
            std::move(tree),
            div(cls("sidebar-foot"), syncStatusSlot(), settingsEntry(frame, path),
                accountCard(frame, path),
                button(cls("nav-item nav-item-danger"), iconNode("log-out-outline", "nav-icon"),
                       span(cls("grow"), "Log out"), onClick([&frame] { frame.logOut(); })))));
}

} // namespace vx::shell
