/*
 * Builds the navigation tree from what the routes declare and decides which entry, tab or foot
 * link a path lights up. Nearly all path questions go through pathSegments, which reduces a path
 * to its words, so "/(app)/(tabs)/orders" and "/orders" count as the same place. Single-word keys
 * are compared with those words, while keys holding a slash are searched for in the path that
 * plainPath joins again. The functions keep no state, so they can be called in any order.
 */
#include "ui/screens/shell/navigation.h"

#include "ui/screens/shell/tools.h"

#include <algorithm>

namespace vx::shell {

namespace {

// Expects the filled icon's name and derives the outline one: "grid" becomes "grid-outline". An
// empty icon stays empty instead of turning into a bare "-outline".
NavItem item(std::string label, std::string icon, std::string target, std::string match,
             std::vector<NavItem> children = {}, bool exact = false) {
  NavItem n;
  n.label = std::move(label);
  n.activeIcon = icon;
  n.icon = icon.empty() ? std::string() : icon + "-outline";
  n.target = std::move(target);
  n.match = std::move(match);
  n.children = std::move(children);
  n.exact = exact;
  return n;
}

bool contains(const std::vector<std::string>& words, std::string_view word) {
  return std::find(words.begin(), words.end(), word) != words.end();
}

bool meets(const std::vector<std::string>& words, std::initializer_list<std::string_view> keys) {
  for (auto k : keys) {
    if (contains(words, k)) return true;
  }
  return false;
}

// The path as the address bar shows it, groups and "index" left out, for "contains" tests.
std::string plainPath(std::string_view path) {
  // A query is kept as further words: "/(app)/orders?x=1" becomes "/orders/x=1". A home path has
  // no words and gives "/".
  std::string out;
  for (const auto& w : pathSegments(path))
    out += "/" + w;
  return out.empty() ? "/" : out;
}

} // namespace

std::vector<NavSection> navigationTree(const ui::RouteTable& routes, bool narrow) {
  std::vector<const ui::NavEntry*> entries;
  for (const auto& e : routes.navEntries()) {
    if (narrow || !e.narrowOnly) entries.push_back(&e);
  }
  // The stable sort leaves entries of equal order as they were declared. Sections and sub-entries
  // take their order from this list too, as both are filled by walking it.
  std::stable_sort(
      entries.begin(), entries.end(),
      [](const ui::NavEntry* a, const ui::NavEntry* b) { return a->order < b->order; });
  auto itemOf = [](const ui::NavEntry& e) {
    NavItem n;
    n.label = e.label;
    n.icon = e.icon;
    n.activeIcon = e.activeIcon;
    n.target = e.target;
    // Without a declared key the last part of the target serves: "/(app)/bundles" gives "bundles".
    // A target with no slash is used whole, because npos + 1 wraps to 0.
    n.match = e.match.empty() ? e.target.substr(e.target.rfind('/') + 1) : e.match;
    n.exact = e.exact;
    return n;
  };
  std::vector<NavSection> tree;
  for (const ui::NavEntry* e : entries) {
    // Sub-entries are picked up by the inner loop under their parent. The tree is two levels deep,
    // so an entry whose parent is itself a sub-entry, or matches no top entry, does not appear.
    if (!e->parent.empty()) continue;
    auto section = std::find_if(tree.begin(), tree.end(),
                                [&](const NavSection& s) { return s.title == e->section; });
    if (section == tree.end()) {
      tree.push_back(NavSection{e->section, {}});
      // push_back may move the sections, so the iterator is taken afresh.
      section = tree.end() - 1;
    }
    NavItem top = itemOf(*e);
    for (const ui::NavEntry* c : entries) {
      // Compares with the parent's match key, derived or declared, not with its label. Changing a
      // top entry's key therefore detaches its sub-entries unless their `parent` changes too.
      if (c->parent == top.match) top.children.push_back(itemOf(*c));
    }
    section->items.push_back(std::move(top));
  }
  return tree;
}

NavSection toolsSection(const std::vector<std::string>& pinnedSlugs) {
  NavSection tools;
  tools.title = "TOOLS";
  // Exact, so that "/tools/order-printer" lights only the pinned tool and not "Browse tools" as
  // well.
  tools.items.push_back(item("Browse tools", "grid", "/(app)/tools", "tools", {}, true));
  for (const auto& slug : pinnedSlugs) {
    const Tool* tool = findTool(slug);
    if (!tool) continue; // a pin the catalogue no longer knows
    NavItem n;
    n.label = tool->name;
    n.icon = tool->icon;
    // Cuts the suffix off, so "print-outline" gives "print". A name without it stays whole, since
    // rfind then returns npos.
    n.activeIcon = tool->icon.substr(0, tool->icon.rfind("-outline"));
    n.target = tool->href;
    n.match = "tools/" + tool->slug;
    tools.items.push_back(std::move(n));
  }
  return tools;
}

std::vector<std::string> pathSegments(std::string_view path) {
  std::vector<std::string> out;
  std::string current;
  auto flush = [&] {
    // Empty pieces come from a leading or doubled slash, and pieces in parentheses are route
    // groups. Neither is a word.
    if (!current.empty() &&
        !(current.size() >= 2 && current.front() == '(' && current.back() == ')')) {
      out.push_back(current);
    }
    current.clear();
  };
  for (char c : path) {
    if (c == '/' || c == '?' || c == '#') {
      flush();
    } else {
      current += c;
    }
  }
  // The last word has no separator after it, so the loop leaves it in `current`.
  flush();
  // Only at the end: "/orders/index" gives "orders" and "/index" gives no words, which is what
  // marks the home path.
  while (!out.empty() && out.back() == "index")
    out.pop_back();
  return out;
}

bool isMatchActive(std::string_view path, std::string_view key, bool exact) {
  const auto words = pathSegments(path);
  if (exact) {
    if (key == "/") return words.empty();
    return !words.empty() && words.back() == key;
  }
  // A word never holds a slash, so a key such as "tools/order-printer" could not equal one and is
  // looked for in the joined path.
  if (key.find('/') != std::string_view::npos) {
    return plainPath(path).find(key) != std::string::npos;
  }
  return contains(words, key);
}

NavItemState navItemState(std::string_view path, const NavItem& item) {
  NavItemState s;
  s.active = isMatchActive(path, item.match, item.exact);
  for (std::size_t i = 0; i < item.children.size(); ++i) {
    const auto& c = item.children[i];
    if (isMatchActive(path, c.match, c.exact)) {
      s.activeChild = static_cast<int>(i);
      break;
    }
  }
  // With a sub-entry active the highlight moves down to it, while the parent keeps its filled
  // icon. On "/products/price-lists", a "products" entry with a "price-lists" child gets active
  // and filled, but not highlighted.
  s.highlighted = s.active && s.activeChild < 0;
  s.filled = s.active || s.activeChild >= 0;
  return s;
}

bool isSettingsActive(std::string_view path) {
  const auto words = pathSegments(path);
  // Only the first word counts, so "/settings/taxes" matches and "/orders/settings" does not.
  return !words.empty() && words.front() == "settings";
}

bool isMyAccountActive(std::string_view path) {
  return plainPath(path).find("myaccount") != std::string::npos;
}

// The first group with a matching word wins, wherever in the path that word stands. A hidden tab's
// group is skipped, so its paths fall through to the later tests and usually end at None.
TabButton activeTabButton(std::string_view path, const TabVisibility& visible) {
  const auto words = pathSegments(path);
  if (words.empty()) return TabButton::Home;
  if (visible.orders &&
      meets(words, {"orders", "drafts", "abandoned-checkouts", "order", "create-order"})) {
    return TabButton::Orders;
  }
  if (visible.products &&
      meets(words, {"products", "product", "collections", "inventory", "transfers", "price-lists",
                    "purchase-orders", "suppliers", "gift-cards", "vouchers"})) {
    return TabButton::Products;
  }
  if (visible.customers && meets(words, {"customers"})) return TabButton::Customers;
  if (meets(words, {"pos", "finance", "transactions", "analytics", "marketing", "discounts",
                    "online-store", "settings", "account", "tools"})) {
    return TabButton::More;
  }
  return TabButton::None;
}

FifthButton fifthButton(std::string_view path) {
  const auto words = pathSegments(path);
  // "finance" and "account" are also in activeTabButton's list for More, so the renamed button is
  // lit on those screens.
  if (contains(words, "finance")) return {"Finances", "card-outline"};
  if (contains(words, "account")) return {"Store", "storefront-outline"};
  return {"More", "grid-outline"};
}

bool isSettingsPath(std::string_view path) {
  return isSettingsActive(path);
}

bool isFullScreenPath(std::string_view path) {
  return plainPath(path).find("/customize") != std::string::npos;
}

} // namespace vx::shell
