/*
 * Builds the narrow frame's bottom bar and the panel that its last button opens. The two functions
 * share no nodes, only `frame.moreOpen`: the last button flips it, MorePanel draws nothing while
 * it is false, and the panel's backdrop and Escape key clear it. Which tab is lit and what the
 * fifth button says come from the path, through activeTabButton and fifthButton. The click
 * handlers keep a reference to the frame, so the frame must outlive the nodes built here.
 */
#include "ui/screens/shell/expandable_tab_bar.h"

#include "ui/screens/shell/navigation.h"
#include "ui/screens/shell/pinned_tools_store.h"
#include "ui/screens/shell/sync_controls.h"
#include "ui/screens/shell/tabs_layout.h"
#include "ui/screens/shell/tools.h"

namespace vx::shell {

using namespace html;

namespace {

// `icon` is the filled icon's bare name, since the outline name is derived from it. Passing
// "home-outline" would ask for "home-outline-outline" on an inactive tab.
Node tabButton(ShellFrame& frame, const char* labelText, const char* icon, const char* target,
               bool active) {
  // With "receipt", the active tab shows "receipt" and an inactive one "receipt-outline".
  std::string shown = active ? std::string(icon) : std::string(icon) + "-outline";
  return button(cls(active ? "tab-button tab-button-active" : "tab-button"),
                active ? Attr{"aria-current", "page"} : Attr{"aria-current", "", false},
                iconNode(shown), span(cls("tab-label"), labelText),
                onClick([&frame, target = std::string(target)] { frame.navigate(target); }));
}

// Takes the full icon name, unlike tabButton, and leaves through navigateAfter with the panel's
// delay instead of navigating at once.
Node moreItem(ShellFrame& frame, std::string labelText, std::string icon, std::string target) {
  return button(cls("more-item"), iconNode(std::move(icon), "icon-lg"),
                span(cls("more-label"), labelText), onClick([&frame, target = std::move(target)] {
                  frame.navigateAfter(target, kMoreNavigateDelayMs);
                }));
}

} // namespace

Node ExpandableTabBar(ShellFrame& frame, std::string_view path) {
  const TabVisibility visible = tabVisibility();
  // An open panel outranks the path, so one button at most is lit: on the orders screen, opening
  // the panel moves the highlight from "Orders" to the fifth button.
  const TabButton active = frame.moreOpen ? TabButton::More : activeTabButton(path, visible);
  const FifthButton fifth = fifthButton(path);
  Node bar = nav(cls("tab-bar"), ariaLabel("Tabs"),
                 tabButton(frame, "Home", "home", "/(app)/(tabs)", active == TabButton::Home));
  // activeTabButton was given the same visibility, so a tab left out here can't be the active one.
  // On "/orders" without the orders tab no button is lit.
  if (visible.orders)
    bar.append(
        tabButton(frame, "Orders", "receipt", "/(app)/(tabs)/orders", active == TabButton::Orders));
  if (visible.products)
    bar.append(tabButton(frame, "Products", "pricetag", "/(app)/(tabs)/products",
                         active == TabButton::Products));
  if (visible.customers)
    bar.append(tabButton(frame, "Customers", "people", "/(app)/(tabs)/customers",
                         active == TabButton::Customers));
  // Also true with the panel closed when the path belongs to the fifth button, as on "/pos" or
  // "/finance". That is why `aria-expanded` reads `moreOpen` and not this value.
  const bool moreActive = active == TabButton::More;
  bar.append(button(
      cls(moreActive ? "tab-button tab-button-active" : "tab-button"),
      moreActive ? Attr{"aria-current", "page"} : Attr{"aria-current", "", false},
      attr("aria-expanded", frame.moreOpen ? "true" : "false"),
      frame.moreOpen ? ariaLabel("Close " + fifth.label) : Attr{"aria-label", "", false},
      iconNode(frame.moreOpen ? "close-outline" : fifth.icon), span(cls("tab-label"), fifth.label),
      onClick([&frame] { frame.moreOpen = !frame.moreOpen; })));
  return bar;
}

Node MorePanel(ShellFrame& frame) {
  if (!frame.moreOpen) return nothing();
  // "Browse tools" goes in first, so the grid has an entry even when no pin survives the loop
  // below.
  Node tools =
      div(cls("more-grid"), moreItem(frame, "Browse tools", "grid-outline", "/(app)/tools"));
  for (const auto& slug : usePinnedToolsStore().pinnedSlugs()) {
    const Tool* tool = findTool(slug);
    // Skips pins the catalogue doesn't know, where `tool` is null, and tools still marked as
    // coming soon. toolsSection drops only the unknown ones, so the drawer can list a pin that
    // this panel leaves out.
    if (!tool || tool->status == ToolStatus::ComingSoon) continue;
    tools.append(moreItem(frame, tool->name, tool->icon, tool->href));
  }
  return div(
      cls("more-layer"), div(cls("more-backdrop"), attr("aria-hidden", "true"), onClick([&frame] {
                               frame.moreOpen = false;
                             })),
      div(cls("more-panel"), role("dialog"), ariaLabel("More"), hotkeys("Escape"),
          onHotkey([&frame](const Event&) { frame.moreOpen = false; }),
          div(cls("more-grid"),
              moreItem(frame, "Finances", "card-outline", "/(app)/(tabs)/finance"),
              moreItem(frame, "Analytics", "bar-chart-outline", "/(app)/analytics"),
              moreItem(frame, "Marketing", "megaphone-outline", "/(app)/marketing"),
              moreItem(frame, "Discounts", "ticket-outline", "/(app)/discounts")),
          div(cls("nav-section-title"), "SALES CHANNELS"),
          div(cls("more-grid"),
              moreItem(frame, "Online Store", "storefront-outline", "/(app)/online-store/themes"),
              moreItem(frame, "Point of Sale", "calculator-outline", "/(app)/pos")),
          div(cls("nav-section-title"), "TOOLS"), std::move(tools),
          div(cls("more-foot column gap-md"), offlineModeSwitchSlot(),
              button(cls("btn btn-secondary"), iconNode("settings-outline", "icon-sm"), "Settings",
                     onClick([&frame] {
                       frame.navigateAfter("/(app)/settings", kMoreNavigateDelayMs);
                     })))));
}

} // namespace vx::shell
