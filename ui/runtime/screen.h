#pragma once

#include "ui/runtime/html.h"
#include "ui/runtime/owner.h"
#include "ui/runtime/route_table.h"

#include <optional>
#include <string>

namespace vx::ui {

class App;

// One route's screen. render() reads state and never changes it; handlers attached while
// rendering change state; the runtime renders again after every event and async completion.
class Screen : public Owner {
public:
  ~Screen() override = default;

  virtual html::Node render() = 0;
  // The screen became the top of the stack (also on first show), or was covered.
  virtual void onShow() {}
  virtual void onHide() {}
  // A back navigation reached this screen; return true when it was handled inside the screen
  // (a step back in a multi-step form) so that the screen stays.
  virtual bool onBack() { return false; }

  const RouteMatch& route() const { return route_; }
  void setRoute(RouteMatch route) { route_ = std::move(route); }

private:
  RouteMatch route_;
};

// Wraps every screen under a prefix ("(app)"): the frame around them. Whether a route may be
// shown is decided by the layout's guard, registered with it in the route table.
class Layout : public Owner {
public:
  ~Layout() override = default;
  virtual html::Node wrap(html::Node content, const RouteMatch& route) {
    (void)route;
    return content;
  }
  // Called once when the layout first becomes part of the shown route.
  virtual void onMount() {}
};

} // namespace vx::ui
