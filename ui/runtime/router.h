#pragma once

#include "ui/runtime/html.h"
#include "ui/runtime/route_table.h"
#include "ui/runtime/screen.h"
#include "ui/runtime/signal.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vx::ui {

// The one source of truth for where the person is. The page's history follows it (its entries
// carry the router's entry index) and a back navigation in the page becomes back() here.
class Router {
public:
  explicit Router(const RouteTable& routes);
  const RouteTable& routes() const { return routes_; }
  ~Router();

  void push(const std::string& target);
  void replace(const std::string& target);
  // Clears the stack and shows the target alone.
  void reset(const std::string& target);
  void back();
  bool canGoBack() const { return stack_.size() > 1; }

  // Starts at a deep link, unless the router already has entries.
  void start(const std::string& target);
  bool started() const { return !stack_.empty(); }

  // The page went back (or forward) to one of its history entries.
  void onPageHistory(std::size_t index);

  const RouteMatch* current() const;
  Screen* currentScreen() const;
  std::size_t index() const { return stack_.empty() ? 0 : stack_.size() - 1; }
  std::string currentPath() const;
  std::vector<std::string> stackPatterns() const;

  // Evaluates the guards of the shown route (they may redirect) and renders it in its layouts.
  html::Node render();

  // Observers of navigation (the page title, the assistant's scope, …).
  using Listener = std::function<void(const RouteMatch&)>;
  Subscription onNavigate(Listener listener) { return navigated_.connect(std::move(listener)); }

  // Where to go when redirects loop; exposed for tests.
  static constexpr int kMaxRedirects = 8;

private:
  struct Entry {
    RouteMatch match;
    std::unique_ptr<Screen> screen;
    const RouteTable::LayoutDef* tabs = nullptr; // the tabs layout this entry is a tab of
  };
  struct Resolved {
    RouteMatch match;
    const RouteTable::Route* route = nullptr; // null: not found
  };

  enum class Mode { Push, Replace, Reset };
  void navigate(const std::string& target, Mode mode);
  Resolved resolve(const std::string& target);
  std::optional<std::string> guardRedirect(const RouteMatch& match);
  std::unique_ptr<Screen> makeScreen(const Resolved& resolved);
  const RouteTable::LayoutDef* tabsLayoutOf(const std::string& pattern) const;
  Layout* layoutInstance(const RouteTable::LayoutDef* def);
  void pruneLayouts();
  void showTop(Screen* previous);
  void pop();

  const RouteTable& routes_;
  std::vector<Entry> stack_;
  std::map<const RouteTable::LayoutDef*, std::unique_ptr<Layout>> layouts_;
  // Tab screens keep their state while another tab is shown.
  std::map<std::string, std::unique_ptr<Screen>> parkedTabs_;
  Signal<const RouteMatch&> navigated_;
};

} // namespace vx::ui
