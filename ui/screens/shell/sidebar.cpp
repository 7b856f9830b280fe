/*
 * Draws the navigation tree, the Settings row and the account card from the current path and the
 * ShellFrame. No state is kept here: a click changes the frame's openEntries or drawerOpen and
 * then calls navigate, and the next draw works out highlights and open branches afresh. Handlers
 * capture the frame by reference, so it must outlive the nodes built from it. Sidebar passes
 * closeOnChoose as false; passing true makes the same rows close the drawer when chosen.
 */
#include "ui/screens/shell/sidebar.h"

#include "ui/runtime/app.h"
#include "ui/screens/shell/identity.h"
#include "ui/screens/shell/pinned_tools_store.h"
#include "ui/screens/shell/sync_controls.h"
#include "ui/screens/shell/top_navbar.h"

namespace vx::shell {

using namespace html;

namespace {

std::string entryClass(bool highlighted) {
  return highlighted ? "nav-item nav-item-active" : "nav-item";
}

Attr current(bool on) {
  return on ? Attr{"aria-current", "page"} : Attr{"aria-current", "", false};
}

} // namespace

Node navSectionNode(ShellFrame& frame, const NavSection& section, std::string_view path,
                    bool closeOnChoose) {
  Node out = div(cls("nav-section"));
  if (!section.title.empty()) out.append(div(cls("nav-section-title"), section.title));
  for (const auto& item : section.items) {
    const NavItemState state = navItemState(path, item);
    // Open state is keyed by target, so two entries with the same target open and close together.
    const bool open = frame.openEntries.count(item.target) > 0;
    // An item without an activeIcon keeps its plain icon even when filled.
    const std::string& shownIcon =
        state.filled && !item.activeIcon.empty() ? item.activeIcon : item.icon;
    // The handler copies target and the children flag instead of referring to item: Sidebar passes
    // sections that are temporaries, gone long before a click.
    Node entry = button(
        cls(entryClass(state.highlighted)), current(state.highlighted),
        attr("data-nav", item.label), iconNode(shownIcon, "nav-icon"),
        span(cls("grow truncate"), item.label),
        when(!item.children.empty(),
             iconNode(open || state.filled ? "chevron-down-outline" : "chevron-forward-outline",
                      "icon-sm nav-chevron")),
        onClick(
            [&frame, target = item.target, hasChildren = !item.children.empty(), closeOnChoose] {
              if (hasChildren) {
                // erase returns how many it removed: 1 means the entry was open and is now closed,
                // 0 means it was closed and has to be inserted.
                if (!frame.openEntries.erase(target)) frame.openEntries.insert(target);
              }
              if (closeOnChoose) frame.drawerOpen = false;
              frame.navigate(target);
            }));
    out.append(std::move(entry));
    // A filled entry lists its children whether or not it is in openEntries, so toggling it hides
    // them only once the path has moved elsewhere.
    if (!item.children.empty() && (open || state.filled)) {
      Node subs = div(cls("nav-sub"));
      for (std::size_t i = 0; i < item.children.size(); ++i) {
        const auto& child = item.children[i];
        // The index is cast to int to compare as signed; a negative activeChild then matches no
        // child.
        const bool on = static_cast<int>(i) == state.activeChild;
        subs.append(button(cls(on ? "nav-sub-item nav-sub-item-active" : "nav-sub-item"),
                           current(on), attr("data-nav", child.label),
                           when(on, iconNode("caret-forward", "icon-sm nav-rail-arrow")),
                           span(cls("truncate"), child.label),
                           onClick([&frame, target = child.target, closeOnChoose] {
                             if (closeOnChoose) frame.drawerOpen = false;
                             frame.navigate(target);
                           })));
      }
      out.append(std::move(subs));
    }
  }
  return out;
}

// Takes no closeOnChoose flag: a click clears drawerOpen wherever the row is drawn, the wide
// sidebar included.
Node settingsEntry(ShellFrame& frame, std::string_view path) {
  const bool on = isSettingsActive(path);
  return button(cls(entryClass(on)), current(on), attr("data-nav", "Settings"),
                iconNode(on ? "settings" : "settings-outline", "nav-icon"),
                span(cls("grow"), "Settings"), onClick([&frame] {
                  frame.drawerOpen = false;
                  frame.navigate("/(app)/settings");
                }));
}

Node accountCard(ShellFrame& frame, std::string_view path) {
  Identity me = currentIdentity();
  const bool on = isMyAccountActive(path);
  return button(cls(on ? "account-card account-card-active" : "account-card"), current(on),
                ariaLabel("My account"), personAvatar(),
                span(cls("column grow"), span(cls("semibold truncate"), me.personName),
                     span(cls("muted text-xs truncate"), me.storeName)),
                onClick([&frame] {
                  frame.drawerOpen = false;
                  frame.navigate("/(app)/settings/myaccount");
                }));
}

Node Sidebar(ShellFrame& frame, std::string_view path) {
  auto& pins = usePinnedToolsStore();
  Node tree = nav(cls("sidebar-tree scroll grow"), ariaLabel("Main"));
  for (const auto& section : navigationTree(ui::App::current().router().routes(), false))
    tree.append(navSectionNode(frame, section, path, false));
  tree.append(navSectionNode(frame, toolsSection(pins.pinnedSlugs()), path, false));
  // The foot is a sibling of the scrolling tree, not part of it, so a long tree does not carry it
  // along.
  return aside(cls("app-sidebar"), std::move(tree),
               div(cls("sidebar-foot"), syncStatusSlot(), settingsEntry(frame, path),
                   accountCard(frame, path)));
}

} // namespace vx::shell
