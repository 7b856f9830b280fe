/*
 * Checks how paths are matched to route patterns and how the router moves between the matched
 * screens. The first test asks a RouteTable directly; the others register routes through a
 * ScreenHarness, open targets, and then read the path, the stack index or the rendered text. Probe
 * screens keep their click count in the object, so a count that survives shows that the same
 * instance is back.
 */
#include "testing/screen_harness.h"
#include "ui/runtime/router.h"

#include <gtest/gtest.h>

namespace vx::ui {
namespace {

using namespace html;
using testing::ScreenHarness;

// A screen that shows which route it is and keeps a counter, to see whether state survived.
class Probe final : public Screen {
public:
  int clicks = 0;
  Node render() override {
    // The button's label carries the count, so a test finds it by its current text: after one
    // click "Count 0" is gone and "Count 1" is the one to press.
    return div(
        p("Route " + route().pattern + " " + route().param("id") + " " + route().queryParam("q")),
        button("Count " + std::to_string(clicks), onClick([this] { ++clicks; })));
  }
};

RouteTable::ScreenFactory probe() {
  return [](const RouteMatch&) { return std::make_unique<Probe>(); };
}

TEST(RouteTable, MatchesPathsToPatterns) {
  RouteTable routes;
  routes.add("(app)/customers", probe());
  routes.add("(app)/(tabs)/customers", probe());
  routes.add("(app)/(tabs)/index", probe());
  routes.add("(app)/order/[id]", probe());
  // Registered before the literal "product/add", so the "/product/add" case shows that a literal
  // wins by its kind and not by its place in the table.
  routes.add("(app)/product/[id]", probe());
  routes.add("(app)/product/add", probe());
  routes.add("(app)/docs/[...rest]", probe());
  // The path is the target without its groups, a trailing slash or a final "index", so
  // "/(app)/(tabs)" comes out as "/".
  struct Case {
    const char* target;
    const char* pattern;
    const char* path;
  } cases[] = {
      {"/customers", "(app)/customers", "/customers"}, // same without groups: first registered wins
      {"/(app)/(tabs)/customers", "(app)/(tabs)/customers", "/customers"}, // named groups pick
      {"/(app)/customers", "(app)/customers", "/customers"},
      {"/", "(app)/(tabs)/index", "/"},
      {"/(app)/(tabs)", "(app)/(tabs)/index", "/"},
      {"/index", "(app)/(tabs)/index", "/"},
      {"/order/65a1b2c3d4e5f6a7b8c9d0e1/", "(app)/order/[id]", "/order/65a1b2c3d4e5f6a7b8c9d0e1"},
      {"/product/add", "(app)/product/add", "/product/add"}, // a literal word beats a parameter
      {"/product/42", "(app)/product/[id]", "/product/42"},
      {"/docs/a/b/c", "(app)/docs/[...rest]", "/docs/a/b/c"},
  };
  for (const auto& c : cases) {
    auto m = routes.match(c.target);
    ASSERT_TRUE(m) << c.target;
    EXPECT_EQ(m->second.pattern, c.pattern) << c.target;
    EXPECT_EQ(m->second.path, c.path) << c.target;
  }
  // "[id]" takes exactly one word, so none and two both fail, while "[...rest]" took three above.
  // The last target names a group that no customers route is under.
  EXPECT_FALSE(routes.match("/order"));
  EXPECT_FALSE(routes.match("/order/1/extra"));
  EXPECT_FALSE(routes.match("/(auth)/customers"));

  // The path is split into words before it is decoded; the other way round, "%2F" would give
  // "/order/a/b", which fits no route here.
  auto q = routes.match("/order/a%2Fb?q=red%20shoes&tab=items");
  ASSERT_TRUE(q);
  EXPECT_EQ(q->second.param("id"), "a/b"); // one path word, whatever it holds
  EXPECT_EQ(q->second.queryParam("q"), "red shoes");
  EXPECT_EQ(q->second.queryParam("tab"), "items");
}

TEST(Router, GuardsRedirectAndALoopIsAnErrorNotAHang) {
  bool signedIn = false;
  ScreenHarness h([&](RouteTable& routes) {
    // The guard covers the "(app)" prefix. The login route is outside it, so the redirect does not
    // meet the same guard again.
    routes.addLayout("(app)", nullptr, LayoutKind::Stack,
                     [&](const RouteMatch&) -> std::optional<std::string> {
                       if (!signedIn) return "/(auth)/login";
                       return std::nullopt;
                     });
    routes.add("(app)/orders", probe());
    routes.add("(auth)/login", probe());
    routes.add("(loop)/a", probe());
    routes.add("(loop)/b", probe());
    routes.addLayout("(loop)", nullptr, LayoutKind::Stack,
                     [](const RouteMatch& m) -> std::optional<std::string> {
                       // "/a" leads to "/b" and "/b" back to "/a", so only the router's limit on
                       // redirects ends the chain.
                       return m.path == "/a" ? "/b" : "/a";
                     });
  });
  h.open("/orders");
  EXPECT_EQ(h.currentPath(), "/login");
  signedIn = true;
  h.open("/orders");
  EXPECT_EQ(h.currentPath(), "/orders");
  // Signing out: the guard is evaluated again on the next render.
  signedIn = false;
  // The flag is a plain local that the runtime cannot observe, so a render has to be asked for
  // before the guard sees the new value.
  h.app().invalidate();
  h.idle();
  EXPECT_EQ(h.currentPath(), "/login");
  EXPECT_THROW(h.app().router().push("/a"), std::runtime_error);
}

TEST(Router, TabsKeepTheirScreensWhileAnotherTabIsShown) {
  ScreenHarness h([](RouteTable& routes) {
    routes.addLayout("(tabs)", nullptr, LayoutKind::Tabs);
    routes.add("(tabs)/index", probe());
    routes.add("(tabs)/orders", probe());
    // Outside the "(tabs)" prefix, so opening it stacks a second entry on top of the shown tab.
    routes.add("order/[id]", probe());
  });
  h.open("/");
  h.button("Count 0").click();
  h.button("Count 1").click();
  h.open("/orders");
  EXPECT_TRUE(h.sees("Route (tabs)/orders"));
  EXPECT_EQ(h.app().router().index(), 0u) << "switching tabs does not stack";
  h.open("/");
  EXPECT_TRUE(h.sees("Count 2")) << "the home tab kept its state";
  h.open("/order/7");
  EXPECT_EQ(h.app().router().index(), 1u);
  h.pageBack(); // the page's back button
  EXPECT_TRUE(h.sees("Count 2"));
  // The page is told the index too, which keeps its history in step with the router's stack.
  EXPECT_EQ(h.view().lastRender()->at("route")["index"], 0);
}

class Stepper final : public Screen {
public:
  int step = 2;
  Node render() override { return p("Step " + std::to_string(step)); }
  // Starting from step 2, two back navigations are used up inside the screen (2 to 1, 1 to 0); the
  // third returns false and the router removes the screen.
  bool onBack() override {
    if (step == 0) return false;
    --step;
    return true;
  }
};

TEST(Router, AScreenCanTakeBackForItsOwnSteps) {
  ScreenHarness h([](RouteTable& routes) {
    routes.add("index", probe());
    routes.add("login", [](const RouteMatch&) { return std::make_unique<Stepper>(); });
  });
  h.open("/");
  h.open("/login");
  h.pageBack();
  EXPECT_TRUE(h.sees("Step 1"));
  EXPECT_EQ(h.currentPath(), "/login");
  // The page's back already moved 2 to 1. This call moves 1 to 0, and the next one is refused by
  // the screen, which uncovers "/".
  h.app().router().back();
  h.app().router().back();
  h.idle();
  EXPECT_EQ(h.currentPath(), "/");
}

} // namespace
} // namespace vx::ui
