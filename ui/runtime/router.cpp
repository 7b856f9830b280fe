/*
 * Keeps a stack of entries, each a matched route with its screen, and draws the top one inside its
 * layouts. A navigation is first resolved through redirects and guards, then either swaps a tab in
 * place or changes the stack and prunes what no entry needs, and ends in showTop, which informs
 * screens and observers. Screens and layouts taken out go to retireLater, and showTop may still
 * call the previous screen after that. Before drawing, render asks the guards again, as their
 * answer can change while an entry stays on the stack.
 */
#include "ui/runtime/router.h"

#include "ui/runtime/invalidate.h"
#include "ui/runtime/log.h"

#include <stdexcept>

namespace vx::ui {

Router::Router(const RouteTable& routes) : routes_(routes) {
}

Router::~Router() {
  // Screens before layouts: a screen may refer to the layout that wraps it.
  parkedTabs_.clear();
  stack_.clear();
  layouts_.clear();
}

const RouteMatch* Router::current() const {
  return stack_.empty() ? nullptr : &stack_.back().match;
}

Screen* Router::currentScreen() const {
  return stack_.empty() ? nullptr : stack_.back().screen.get();
}

std::string Router::currentPath() const {
  return stack_.empty() ? "/" : stack_.back().match.path;
}

std::vector<std::string> Router::stackPatterns() const {
  std::vector<std::string> out;
  for (const auto& e : stack_)
    out.push_back(e.match.pattern);
  return out;
}

// Guards run from the outermost layout inwards, and the first to name a target decides; the inner
// ones are then not asked.
std::optional<std::string> Router::guardRedirect(const RouteMatch& match) {
  for (const auto* def : routes_.layoutsFor(match.pattern)) {
    if (!def->guard) continue;
    if (auto target = def->guard(match)) return target;
  }
  return std::nullopt;
}

Router::Resolved Router::resolve(const std::string& target) {
  std::string next = target;
  // Allows kMaxRedirects redirects, counting those of routes and of guards together; one more
  // throws, which ends a cycle.
  for (int hop = 0; hop <= kMaxRedirects; ++hop) {
    auto found = routes_.match(next);
    if (!found) {
      Resolved r;
      auto parsed = parseTarget(next);
      // No table route stands behind this pattern, so route is not set and makeScreen turns to the
      // not-found factory.
      r.match.pattern = "+not-found";
      r.match.query = parsed.query;
      std::string path;
      for (const auto& s : parsed.segments) {
        if (!isGroupSegment(s)) path += "/" + s;
      }
      r.match.path = path.empty() ? "/" : path;
      return r;
    }
    auto& [route, match] = *found;
    // A redirect route is followed before any guard is asked; the guards of its destination apply
    // on the next turn.
    if (route->redirect) {
      next = route->redirect(match);
      continue;
    }
    if (auto redirect = guardRedirect(match)) {
      next = *redirect;
      continue;
    }
    return Resolved{match, route};
  }
  throw std::runtime_error("navigation to " + redactUrl(target) + " keeps redirecting");
}

// The screen gets its route before anyone else sees it. A missing factory or a null result throws,
// so an entry is not built without a screen.
std::unique_ptr<Screen> Router::makeScreen(const Resolved& resolved) {
  std::unique_ptr<Screen> screen;
  if (resolved.route && resolved.route->factory) {
    screen = resolved.route->factory(resolved.match);
  } else if (routes_.notFound()) {
    screen = routes_.notFound()(resolved.match);
  }
  if (!screen) throw std::runtime_error("no screen for " + resolved.match.pattern);
  screen->setRoute(resolved.match);
  return screen;
}

// Layouts come outermost first, so the last hit is the innermost tabs layout.
const RouteTable::LayoutDef* Router::tabsLayoutOf(const std::string& pattern) const {
  const RouteTable::LayoutDef* tabs = nullptr;
  for (const auto* def : routes_.layoutsFor(pattern)) {
    if (def->kind == LayoutKind::Tabs) tabs = def;
  }
  return tabs;
}

Layout* Router::layoutInstance(const RouteTable::LayoutDef* def) {
  auto it = layouts_.find(def);
  if (it != layouts_.end()) return it->second.get();
  auto layout = def->factory ? def->factory() : std::make_unique<Layout>();
  Layout* raw = layout.get();
  // Stored before onMount runs, so a lookup made during mounting finds this instance instead of
  // creating a second.
  layouts_.emplace(def, std::move(layout));
  raw->onMount();
  return raw;
}

// What counts as used comes from the stack alone. Parked tabs go before layouts, so a screen is
// retired ahead of the layout around it.
void Router::pruneLayouts() {
  std::map<const RouteTable::LayoutDef*, bool> used;
  for (const auto& e : stack_) {
    for (const auto* def : routes_.layoutsFor(e.match.pattern))
      used[def] = true;
  }
  for (auto it = parkedTabs_.begin(); it != parkedTabs_.end();) {
    const auto* tabs = tabsLayoutOf(it->first);
    if (!tabs || !used.count(tabs)) {
      retireLater(std::move(it->second));
      it = parkedTabs_.erase(it);
    } else {
      ++it;
    }
  }
  for (auto it = layouts_.begin(); it != layouts_.end();) {
    if (!used.count(it->first)) {
      retireLater(std::move(it->second));
      it = layouts_.erase(it);
    } else {
      ++it;
    }
  }
}

void Router::showTop(Screen* previous) {
  notifyStateChanged();
  Screen* top = currentScreen();
  // The previous screen may already have been handed to retireLater, so this relies on the object
  // outliving that call.
  if (previous && previous != top && previous->alive()) previous->onHide();
  if (top && top != previous) top->onShow();
  if (!stack_.empty()) {
    // A copy: an observer may navigate again.
    const RouteMatch match = stack_.back().match;
    navigated_.emit(match);
  }
}

// Push and Replace act alike between tabs of one layout: the stack keeps its depth. Reset skips
// that path and builds a new screen.
void Router::navigate(const std::string& target, Mode mode) {
  Resolved resolved = resolve(target);
  Screen* previous = currentScreen();
  const auto* tabs = resolved.route ? tabsLayoutOf(resolved.match.pattern) : nullptr;

  // Moving between tabs of the same tabs layout swaps the tab in place and keeps each tab's
  // screen (and its state) for when the person comes back to it.
  if (tabs && mode != Mode::Reset && !stack_.empty() && stack_.back().tabs == tabs) {
    Entry& top = stack_.back();
    // The same tab again, perhaps with other parameters: the screen stays and gets the new route.
    // showTop then calls neither onHide nor onShow but still emits.
    if (top.match.pattern == resolved.match.pattern) {
      top.match = resolved.match;
      top.screen->setRoute(resolved.match);
      showTop(previous);
      return;
    }
    // Parked under the old pattern, so this must come before top.match is overwritten.
    parkedTabs_[top.match.pattern] = std::move(top.screen);
    auto parked = parkedTabs_.find(resolved.match.pattern);
    if (parked != parkedTabs_.end()) {
      top.screen = std::move(parked->second);
      parkedTabs_.erase(parked);
      top.screen->setRoute(resolved.match);
    } else {
      top.screen = makeScreen(resolved);
    }
    top.match = resolved.match;
    showTop(previous);
    return;
  }

  // The screen is made before the stack is touched, so a factory that throws here leaves the stack
  // as it was.
  Entry entry{resolved.match, makeScreen(resolved), tabs};
  switch (mode) {
  case Mode::Push:
    stack_.push_back(std::move(entry));
    break;
  case Mode::Replace:
    if (!stack_.empty()) {
      retireLater(std::move(stack_.back().screen));
      stack_.pop_back();
    }
    stack_.push_back(std::move(entry));
    break;
  case Mode::Reset:
    for (auto& e : stack_)
      retireLater(std::move(e.screen));
    stack_.clear();
    stack_.push_back(std::move(entry));
    // With no previous screen, showTop calls no onHide on a reset.
    previous = nullptr;
    break;
  }
  pruneLayouts();
  showTop(previous);
}

void Router::push(const std::string& target) {
  navigate(target, Mode::Push);
}
void Router::replace(const std::string& target) {
  navigate(target, Mode::Replace);
}
void Router::reset(const std::string& target) {
  navigate(target, Mode::Reset);
}

// Has an effect only while the stack is empty, so a second call does not disturb the current
// screens.
void Router::start(const std::string& target) {
  if (!stack_.empty()) return;
  navigate(target.empty() ? "/" : target, Mode::Reset);
}

// The last entry is never popped, which leaves a screen to show.
void Router::pop() {
  if (stack_.size() <= 1) return;
  Screen* previous = currentScreen();
  retireLater(std::move(stack_.back().screen));
  stack_.pop_back();
  pruneLayouts();
  showTop(previous);
}

void Router::back() {
  Screen* top = currentScreen();
  if (top && top->onBack()) return;
  pop();
}

// With four entries and index 1, back runs twice and leaves two. An index at or beyond the top
// does nothing.
void Router::onPageHistory(std::size_t index) {
  // Only backward moves are honoured; the page re-syncs to our index on the next render.
  while (stack_.size() > 1 && index < stack_.size() - 1) {
    std::size_t before = stack_.size();
    back();
    if (stack_.size() == before) break; // the screen handled it
  }
}

html::Node Router::render() {
  for (int hop = 0; !stack_.empty(); ++hop) {
    if (hop > kMaxRedirects) {
      throw std::runtime_error("route guards keep redirecting from " + currentPath());
    }
    auto redirect = guardRedirect(stack_.back().match);
    if (!redirect) break;
    // reset replaces the whole stack, so the next turn checks the guards of the new top entry.
    reset(*redirect);
  }
  if (stack_.empty()) return html::nothing();
  Entry& top = stack_.back();
  html::Node content;
  {
    // The inner block ends the screen's owner before a layout sets its own.
    html::RenderingOwner owner(top.screen->weakRef());
    content = top.screen->render();
  }
  auto defs = routes_.layoutsFor(top.match.pattern);
  // Walks from the innermost layout outwards, each wrapping the content made so far; layouts not
  // yet in use are created here.
  for (auto it = defs.rbegin(); it != defs.rend(); ++it) {
    Layout* layout = layoutInstance(*it);
    html::RenderingOwner owner(layout->weakRef());
    content = layout->wrap(std::move(content), top.match);
  }
  return content;
}

} // namespace vx::ui
