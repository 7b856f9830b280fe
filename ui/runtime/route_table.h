#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vx::ui {

class Screen;
class Layout;

// A route reached by a path: "(app)/order/[id]" reached by "/order/abc?tab=items".
struct RouteMatch {
  std::string pattern; // as registered, groups included
  std::string path;    // what the address bar shows: groups removed, no query
  std::map<std::string, std::string> params;
  std::map<std::string, std::string> query;

  std::string param(const std::string& key) const;
  std::string queryParam(const std::string& key) const;
  // The path with its query string, as pushed into history.
  std::string href() const;
};

struct ParsedTarget {
  std::vector<std::string> segments; // groups included, "index" and empty segments dropped
  std::map<std::string, std::string> query;
};
ParsedTarget parseTarget(std::string_view target);
std::string percentDecode(std::string_view text);
std::string percentEncode(std::string_view text);
bool isGroupSegment(std::string_view segment);

enum class LayoutKind { Stack, Tabs };

// The entry a route gives the navigation tree (the sidebar and the drawer), so an area that
// declares its route declares its place in the navigation too.
struct NavEntry {
  std::string section; // "" for the main block, "SALES CHANNELS"
  std::string label;
  std::string icon;       // outline icon
  std::string activeIcon; // filled icon
  std::string target;     // where it leads; "" for the route's own address
  std::string match;      // the key that says when it is active; "" for the target's last word
  bool exact = false;
  std::string parent;      // the match key of the entry it sits under; "" for a top entry
  int order = 0;           // among its siblings, and sections in the order of their first entry
  bool narrowOnly = false; // only in the narrow drawer
};

// File-based routes: groups in parentheses do not appear in the path, parameters in brackets
// match one path word, "index" is the folder's own path. When two routes are the same once
// their groups are removed, a target naming the groups picks its route; otherwise the route
// registered first wins.
class RouteTable {
public:
  using ScreenFactory = std::function<std::unique_ptr<Screen>(const RouteMatch&)>;
  using RedirectFn = std::function<std::string(const RouteMatch&)>;
  using LayoutFactory = std::function<std::unique_ptr<Layout>()>;
  // A target to go to instead of the route, or nothing to allow it. Evaluated before every
  // navigation and every render, without creating the layout.
  using GuardFn = std::function<std::optional<std::string>(const RouteMatch&)>;

  // `title` is the page title of the route's addresses ("Order" for "(app)/order/[id]"); the
  // window shows it (see titleFor). `permissions`: any one of them lets the navigation offer
  // the route (see permissionsFor); none, anyone signed in.
  // `nav`: its entry in the navigation tree (see navEntries).
  void add(std::string pattern, ScreenFactory factory, std::string title = "",
           std::vector<std::string> permissions = {}, std::optional<NavEntry> nav = {});
  // The same for addresses no screen answers yet (a coming area's "collections/new"), so the
  // window names them, and the navigation offers them, the same once one does.
  void addTitle(std::string pattern, std::string title, std::vector<std::string> permissions = {});
  // A navigation entry of the address `pattern` names (an empty target becomes that address).
  void addNavEntry(const std::string& pattern, NavEntry entry);
  void addRedirect(std::string pattern, RedirectFn redirect);
  // A layout wraps and guards every route whose pattern starts with `prefix` ("" is the root).
  void addLayout(std::string prefix, LayoutFactory factory, LayoutKind kind = LayoutKind::Stack,
                 GuardFn guard = nullptr);
  void setNotFound(ScreenFactory factory);

  struct Route {
    std::string pattern;
    std::vector<std::string> segments;
    ScreenFactory factory;
    RedirectFn redirect;
  };
  struct LayoutDef {
    std::string prefix;
    std::vector<std::string> segments;
    LayoutFactory factory;
    LayoutKind kind;
    GuardFn guard;
  };

  // The route a target names, or none.
  std::optional<std::pair<const Route*, RouteMatch>> match(std::string_view target) const;
  // Layouts enclosing a route pattern, outermost first.
  std::vector<const LayoutDef*> layoutsFor(const std::string& pattern) const;
  const ScreenFactory& notFound() const { return notFound_; }
  const std::vector<Route>& routes() const { return routes_; }
  // The page title of a path (groups, the query and a trailing "index" or slash aside):
  // addresses without parameters first, then those with, in the order they were added; ""
  // when none has one.
  std::string titleFor(std::string_view path) const;
  // The permissions the first declaration of the path that names any gives, in the same order.
  std::vector<std::string> permissionsFor(std::string_view path) const;
  // Every navigation entry declared, in the order declared.
  const std::vector<NavEntry>& navEntries() const { return navEntries_; }

private:
  struct Title {
    std::vector<std::string> words; // groups left out; "[…]" stands for any one word
    std::string title;
    std::vector<std::string> permissions;
  };
  // The declarations that fit the path: without parameters first, then with, each in order.
  std::vector<const Title*> declarationsFor(std::string_view path) const;
  std::vector<Route> routes_;
  std::vector<Title> titles_;
  std::vector<LayoutDef> layouts_;
  std::vector<NavEntry> navEntries_;
  ScreenFactory notFound_;
};

} // namespace vx::ui
