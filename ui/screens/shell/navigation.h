#pragma once

#include "ui/runtime/route_table.h"

#include <string>
#include <string_view>
#include <vector>

namespace vx::shell {

// One entry of the navigation tree: where it leads and the key that says when it is the place
// the person is at.
struct NavItem {
  std::string label;
  std::string icon;       // outline icon
  std::string activeIcon; // filled icon, when the entry or one of its sub-entries is active
  std::string target;     // route to open
  std::string match;      // see isMatchActive
  bool exact = false;
  std::vector<NavItem> children;
};

struct NavSection {
  std::string title; // "" for the main block, "SALES CHANNELS", "TOOLS"
  std::vector<NavItem> items;
};

// The navigation tree the routes declare (see ui::NavEntry): top entries and sections by their
// order, each with the entries naming its match key as parent. `narrow`: the drawer's tree,
// with the entries only it shows. The TOOLS section is not part of it: see toolsSection.
std::vector<NavSection> navigationTree(const ui::RouteTable& routes, bool narrow = false);
// "Browse tools" and then each pinned slug the catalogue knows, in pin order.
NavSection toolsSection(const std::vector<std::string>& pinnedSlugs);

// The words of a path, split at "/", "?" and "#"; route groups ("(tabs)") and a trailing
// "index" are not words of the place shown.
std::vector<std::string> pathSegments(std::string_view path);

// An exact "/" key is active on the home paths ("/", "/(tabs)", "/index"); another exact key
// when the last word equals it. A key holding "/" is active when the path contains it; any
// other key when it is one of the words.
bool isMatchActive(std::string_view path, std::string_view key, bool exact);

struct NavItemState {
  bool active = false;      // the entry or its own key matches
  bool highlighted = false; // active and no sub-entry is
  bool filled = false;      // it or a sub-entry is active: show the filled icon
  int activeChild = -1;     // index of the active sub-entry, -1 for none
};
NavItemState navItemState(std::string_view path, const NavItem& item);

// The fixed entries at the foot of the sidebar.
bool isSettingsActive(std::string_view path);
bool isMyAccountActive(std::string_view path);

// The narrow tab bar's buttons.
enum class TabButton { None, Home, Orders, Products, Customers, More };
struct TabVisibility {
  bool orders = true;
  bool products = true;
  bool customers = true;
};
TabButton activeTabButton(std::string_view path, const TabVisibility& visible);
// The fifth button's label and icon: "Finances" on the finance screens, "Store" on the account
// screen, "More" elsewhere.
struct FifthButton {
  std::string label;
  std::string icon;
};
FifthButton fifthButton(std::string_view path);

// Screens the narrow frame leaves the tab bar out of, and full-screen ones (the theme
// customiser) that get no bars at all.
bool isSettingsPath(std::string_view path);
bool isFullScreenPath(std::string_view path);

} // namespace vx::shell
