/*
 * Drives an App through a ScreenHarness and checks what comes out: the renders and effects sent to
 * the page, and the closures that page events run. A test registers its routes, opens a path, then
 * presses elements through the harness or posts raw hello, event and ack messages with pageSend.
 * After a raw message, h.idle() lets the loop settle before the result is read. Results come from
 * the view's message logs or from a screen's own fields. Raw pointers to screens are borrowed from
 * the route lambdas, because the app owns the screens.
 */
#include "testing/screen_harness.h"
#include "ui/runtime/app.h"
#include "ui/runtime/windowed_list.h"

#include <gtest/gtest.h>

namespace vx::ui {
namespace {

using namespace html;
using testing::ScreenHarness;

// A list whose rows can move between renders: the handler behind a row must stay the one that
// row had when the person saw it.
class RowsScreen final : public Screen {
public:
  std::vector<std::string> rows{"Sugar", "Milk", "Bread"};
  // Texts pushed by the row closures in the order they ran, so a test can tell which closure an
  // event reached.
  std::vector<std::string> opened;
  Node render() override {
    Node list = ul();
    // Each closure copies its row text. A closure kept from an earlier render therefore still
    // pushes its own row after the vector has been reordered; a captured reference would point
    // into storage that insert can move.
    for (const auto& r : rows)
      list.append(li(button(r, onClick([this, r] { opened.push_back(r); }))));
    return list;
  }
};

// Borrowed from the screen the "rows" route made last. It dangles once that screen is destroyed,
// so use it only while the screen is open.
RowsScreen* rowsScreen = nullptr;

void defineRows(RouteTable& routes) {
  routes.add("rows", [](const RouteMatch&) {
    auto s = std::make_unique<RowsScreen>();
    rowsScreen = s.get();
    return s;
  });
}

TEST(App, AClickFromAnOlderRenderReachesTheClosureThatElementHad) {
  ScreenHarness h(defineRows);
  h.open("/rows");
  // The id the page still shows for "Sugar" (first row) …
  std::string sugarId = h.app().handlerIdOf(&h.button("Sugar").node().handlers().front());
  // … then the list changes: a new row takes the first position.
  rowsScreen->rows.insert(rowsScreen->rows.begin(), "Rice");
  // The rows were changed from the test and not by an event handler, so the new render has to be
  // asked for.
  h.app().invalidate();
  h.idle();
  // Makes sure the new order has been rendered; otherwise the click below would not be a click
  // from an older render.
  ASSERT_EQ(h.button("Rice").node().textContent(), "Rice");
  // The id was taken when Sugar was first, and Rice is first now. Finding the handler by position
  // would push "Rice" instead.
  h.view().pageSend({{"t", "event"}, {"n", 1}, {"h", sugarId}, {"type", "click"}});
  h.idle();
  EXPECT_EQ(rowsScreen->opened, std::vector<std::string>{"Sugar"});
  // An id the interface never gave out does nothing.
  h.view().pageSend({{"t", "event"}, {"n", 2}, {"h", "h999999"}, {"type", "click"}});
  h.idle();
  EXPECT_EQ(rowsScreen->opened.size(), 1u);
}

// The closure behind the Milk button holds the address of its RowsScreen. Its id is read while
// that screen is open and sent after the route was replaced, when running the closure would write
// to freed memory.
TEST(App, HandlersOfAClosedScreenAreNeverCalled) {
  ScreenHarness h([](RouteTable& routes) {
    defineRows(routes);
    routes.add("other", [](const RouteMatch&) {
      struct Other final : Screen {
        Node render() override { return p("Other"); }
      };
      return std::make_unique<Other>();
    });
  });
  h.open("/rows");
  std::string milkId = h.app().handlerIdOf(&h.button("Milk").node().handlers().front());
  h.app().router().replace("/other");
  h.idle();
  // Confirms the switch has happened before the stale id is sent.
  ASSERT_TRUE(h.sees("Other"));
  h.view().pageSend({{"t", "event"}, {"n", 1}, {"h", milkId}, {"type", "click"}});
  h.idle(); // must not touch the destroyed screen (ASan would tell)
  EXPECT_TRUE(h.sees("Other"));
}

// A screen that loads its data when shown; the request answers whenever the test says.
class LoadingScreen final : public Screen {
public:
  // Static because the test resolves it after the screen that made it has gone. Each onShow
  // overwrites it, so it belongs to the latest request.
  static inline Completion<std::string>::Resolver pending;
  // Counts the tasks that got past the await. It outlives the screens, so a test must reset it
  // first.
  static inline int answersSeen = 0;
  std::string data = "Loading…";
  void onShow() override {
    // The screen comes in as a parameter, which is copied into the coroutine's frame. A capture
    // would live in the temporary lambda, which is gone by the time the suspended task resumes.
    spawn([](LoadingScreen* self) -> Task<void> {
      Completion<std::string> answer;
      // Published before the await suspends, so the test holds a resolver as soon as the request
      // is waiting.
      pending = answer.resolver();
      self->data = co_await answer;
      ++answersSeen;
    }(this));
  }
  Node render() override { return p(data); }
};

TEST(App, AScreenClosedWhileItsRequestIsInFlightNeverSeesTheAnswer) {
  ScreenHarness h([](RouteTable& routes) {
    routes.add("loading", [](const RouteMatch&) { return std::make_unique<LoadingScreen>(); });
    routes.add("index", [](const RouteMatch&) {
      struct Home final : Screen {
        Node render() override { return p("Home"); }
      };
      return std::make_unique<Home>();
    });
  });
  LoadingScreen::answersSeen = 0;
  // Opened first so that back() has a screen to return to.
  h.open("/");
  h.open("/loading");
  ASSERT_TRUE(h.sees("Loading…"));
  h.app().router().back();
  h.idle();
  // The answer arrives after its screen was closed. If the task still ran, it would write through
  // a dangling self and raise the counter.
  LoadingScreen::pending.resolve("Orders: 12");
  h.idle();
  EXPECT_EQ(LoadingScreen::answersSeen, 0);
  EXPECT_TRUE(h.sees("Home"));

  // The same screen left open does see it.
  h.open("/loading");
  // Opening the screen again stored a new resolver, so this answers the second request and not the
  // abandoned one.
  LoadingScreen::pending.resolve("Orders: 12");
  h.idle();
  EXPECT_EQ(LoadingScreen::answersSeen, 1);
  EXPECT_TRUE(h.sees("Orders: 12"));
}

class CounterScreen final : public Screen {
public:
  int count = 0;
  Node render() override {
    return div(p("Count " + std::to_string(count)), button("Add", onClick([this] { ++count; })));
  }
};

// The first render stays unacknowledged while three clicks arrive. The clicks run at once, but
// their changes wait and go out as a single render after the ack.
TEST(App, OneRenderInFlightAndChangesMergeUntilTheAck) {
  ScreenHarness h([](RouteTable& routes) {
    routes.add("counter", [](const RouteMatch&) { return std::make_unique<CounterScreen>(); });
  });
  // Must be off before the screen opens, or the first render would be acknowledged straight away
  // and never be in flight.
  h.view().autoAck = false;
  h.open("/counter");
  ASSERT_EQ(h.view().renders.size(), 1u);
  // One id serves all three clicks, since the page gets no newer render between them.
  auto addId = h.app().handlerIdOf(&h.button("Add").node().handlers().front());
  for (int i = 1; i <= 3; ++i) {
    h.view().pageSend({{"t", "event"}, {"n", i}, {"h", addId}, {"type", "click"}});
  }
  h.idle();
  EXPECT_EQ(h.view().renders.size(), 1u) << "no second render before the page acknowledged";
  // The ack names the sequence number of the render it confirms, here the only one sent so far.
  h.view().pageSend({{"t", "ack"}, {"seq", h.view().renders.back()["seq"]}});
  h.idle();
  ASSERT_EQ(h.view().renders.size(), 2u);
  EXPECT_NE(h.view().renders.back()["html"].get<std::string>().find("Count 3"), std::string::npos);
  // The clicks were numbered 1 to 3, and this render includes the effect of the last of them.
  EXPECT_EQ(h.view().renders.back()["reflects"], 3);
}

TEST(App, ARenderThatShowsNothingNewIsNotSent) {
  ScreenHarness h([](RouteTable& routes) {
    routes.add("counter", [](const RouteMatch&) { return std::make_unique<CounterScreen>(); });
  });
  h.open("/counter");
  auto before = h.view().renders.size();
  // Forces a render while count is still 0, so the markup equals what the page already has.
  h.app().invalidate();
  h.idle();
  EXPECT_EQ(h.view().renders.size(), before);
}

class PinScreen final : public Screen {
public:
  std::string pin;
  Node render() override {
    return input(ariaLabel("KRA PIN"), value(pin), forceValue(), onInput([this](const Event& e) {
                   // The event carries the whole text of the field, so the value is rebuilt from
                   // empty. Appending would turn "p" followed by "P0" into "PP0".
                   pin.clear();
                   // std::toupper is undefined for negative values other than EOF, and a plain
                   // char can be negative, hence the cast to unsigned char.
                   for (char c : e.value)
                     pin += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
                 }));
  }
};

TEST(App, AForcedValueIsRenderedWithTheEventItReflects) {
  ScreenHarness h([](RouteTable& routes) {
    routes.add("pin", [](const RouteMatch&) { return std::make_unique<PinScreen>(); });
  });
  h.open("/pin");
  h.byLabel("KRA PIN").type("p051234567x");
  EXPECT_EQ(h.byLabel("KRA PIN").value(), "P051234567X");
  const auto& last = *h.view().lastRender();
  // Each typed character is one input event, and "p051234567x" has 11 of them.
  EXPECT_EQ(last["reflects"], 11);
  EXPECT_NE(last["html"].get<std::string>().find("data-force-value"), std::string::npos);
}

TEST(App, EffectsAnswerWithTheirRealOutcome) {
  ScreenHarness h([](RouteTable& routes) {
    routes.add("index", [](const RouteMatch&) {
      struct S final : Screen {
        std::string shown;
        Node render() override {
          return div(p(shown),
                     button("Copy", onClick([this] {
                              // The task gets the screen as a parameter because it is suspended at
                              // the copy after the lambda object itself has gone.
                              spawn([](S* s) -> Task<void> {
                                bool ok = co_await App::current().effects().copyText("OFF-AB12CD");
                                s->shown = ok ? "Link copied" : "Could not copy";
                              }(this));
                            })));
        }
      };
      return std::make_unique<S>();
    });
  });
  h.open("/");
  // The failing reply is set up before the press, so it is ready when the copy effect is sent.
  h.view().scriptEffect("copy", {{"ok", false}});
  h.button("Copy").click();
  EXPECT_TRUE(h.sees("Could not copy"));
  ASSERT_EQ(h.view().effectsOfKind("copy").size(), 1u);
  EXPECT_EQ(h.view().effectsOfKind("copy")[0]["text"], "OFF-AB12CD");
  // Links outside the app: only safe schemes ever leave.
  bool opened = true;
  // The flag starts as true, so finding it false proves that the task ran and was refused, not
  // merely that it never finished.
  h.app().spawn([](bool& o) -> Task<void> {
    o = co_await App::current().effects().openExternal("javascript:alert(1)");
  }(opened));
  h.idle();
  EXPECT_FALSE(opened);
  // The refusal comes before a message is built, so the page is not asked at all.
  EXPECT_TRUE(h.view().effectsOfKind("open").empty());
}

TEST(App, DialogsAreAwaitedAndAPressOutsideCancels) {
  ScreenHarness h([](RouteTable& routes) {
    routes.add("index", [](const RouteMatch&) {
      struct S final : Screen {
        std::string answer = "none";
        Node render() override {
          return div(p("Answer: " + answer),
                     button("Log out", onClick([this] {
                              spawn([](S* s) -> Task<void> {
                                // The confirm button gets the same label as the screen's own
                                // button, so two buttons named "Log out" exist while the dialog is
                                // open.
                                bool ok = co_await App::current().dialogs().confirm(
                                    {"Log out", "Are you sure you want to log out?", "Log out"});
                                s->answer = ok ? "yes" : "no";
                              }(this));
                            })));
        }
      };
      return std::make_unique<S>();
    });
  });
  h.open("/");
  h.button("Log out").click();
  ASSERT_TRUE(h.sees("Are you sure you want to log out?"));
  h.byText("Are you sure you want to log out?").click(); // inside the dialog: stays open
  EXPECT_TRUE(h.sees("Are you sure you want to log out?"));
  // A press on the overlay goes to dismiss(), which closes a confirmation with false, and the
  // waiting task turns that into "no".
  h.bySelector("div", "class", "overlay").click();
  EXPECT_TRUE(h.sees("Answer: no"));
  EXPECT_FALSE(h.sees("Are you sure"));
  h.button("Log out").click();
  h.byRole("alertdialog").node(); // open again
  h.app().dialogs().top();
  h.bySelector("div", "class", "dialog-actions").node();
  // The dialog's own "Log out" is the last button of that name.
  h.button("Log out").nth(1).click();
  EXPECT_TRUE(h.sees("Answer: yes"));
}

TEST(App, AWindowedListRendersOnlyTheRowsInView) {
  ScreenHarness h([](RouteTable& routes) {
    routes.add("index", [](const RouteMatch&) {
      struct S final : Screen {
        Node render() override {
          WindowedListOptions options;
          options.key = "big";
          // At 40 pixels a row the full list is 2,000,000 pixels high, far more than should ever
          // be built as elements.
          options.count = 50'000;
          options.rowHeight = 40;
          return windowedList(options,
                              [](std::size_t i) { return span("Row " + std::to_string(i)); });
        }
      };
      return std::make_unique<S>();
    });
  });
  h.open("/");
  auto rows = h.bySelector("div", "class", "vlist-row");
  EXPECT_LT(rows.count(), 200u);
  EXPECT_TRUE(h.sees("Row 0"));
  // Scrolling to 40 * 25,000 = 1,000,000 pixels puts row 25000 at the top. A height of 800 shows
  // 20 rows, so the limit of 200 leaves room for extra rows around the view.
  h.sendEvent(h.bySelector("div", "data-vlist", "big").node(), "scroll",
              {{"top", 40.0 * 25'000}, {"height", 800.0}, {"scrollHeight", 40.0 * 50'000}});
  EXPECT_TRUE(h.sees("Row 25000"));
  EXPECT_FALSE(h.sees("Row 0 "));
  EXPECT_LT(rows.count(), 200u);
}

} // namespace
} // namespace vx::ui

namespace vx::ui {
namespace {

TEST(App, AReloadedPageKeepsTheStackAndNumbersItsEventsAfresh) {
  ScreenHarness h([](RouteTable& routes) {
    routes.add("pin", [](const RouteMatch&) { return std::make_unique<PinScreen>(); });
    routes.add("counter", [](const RouteMatch&) { return std::make_unique<CounterScreen>(); });
  });
  h.open("/pin");
  h.byLabel("KRA PIN").type("p05");
  // Three typed characters gave three events. The count has to be above zero here, or the reset
  // checked below would prove nothing.
  ASSERT_EQ(h.view().lastRender()->at("reflects"), 3);
  // The web view's process restarted: the page loads again where it was.
  h.view().pageSend({{"t", "hello"}, {"path", "/pin"}, {"width", 1280}, {"height", 800}});
  h.idle();
  EXPECT_EQ(h.byLabel("KRA PIN").value(), "P05") << "the interface kept the screen and its state";
  EXPECT_EQ(h.view().lastRender()->at("reflects"), 0) << "a new page counts its events from 1";
  // A page loaded at another address goes there.
  h.view().pageSend({{"t", "hello"}, {"path", "/counter"}, {"width", 1280}, {"height", 800}});
  h.idle();
  EXPECT_TRUE(h.sees("Count 0"));
}

} // namespace
} // namespace vx::ui

namespace vx::ui {
namespace {

// The screen looks the same after a change, but what its button does has changed.
class ModeScreen final : public Screen {
public:
  std::string mode = "cash";
  std::vector<std::string> charged;
  Node render() override {
    // The mode is copied at render time and does not appear in the markup. A closure from the
    // first render would push "cash" for good, and only a newer one can push "mpesa".
    return button("Charge", onClick([this, m = mode] { charged.push_back(m); }));
  }
};

TEST(App, AnUnchangedScreenStillRunsItsNewestClosures) {
  // Declared before the harness, because the route lambda captures it by reference and must not
  // outlive it.
  ModeScreen* screen = nullptr;
  ScreenHarness h([&](RouteTable& routes) {
    routes.add("index", [&](const RouteMatch&) {
      auto s = std::make_unique<ModeScreen>();
      screen = s.get();
      return s;
    });
  });
  h.open("/");
  auto rendersBefore = h.view().renders.size();
  std::string pageId = h.app().handlerIdOf(&h.button("Charge").node().handlers().front());
  screen->mode = "mpesa";
  h.app().invalidate();
  h.idle();
  EXPECT_EQ(h.view().renders.size(), rendersBefore) << "the markup did not change: nothing sent";
  // Nothing was sent, so the page can only know the old id, and that id must now lead to the
  // newest closure. In the rows test the markup did change, and there the old id keeps its old
  // closure.
  h.view().pageSend({{"t", "event"}, {"n", 1}, {"h", pageId}, {"type", "click"}});
  h.idle();
  EXPECT_EQ(screen->charged, std::vector<std::string>{"mpesa"});
}

} // namespace
} // namespace vx::ui

namespace vx::ui {
namespace {

TEST(App, AFocusFromAResumedTaskGoesAfterTheRenderThatMadeItsElement) {
  // Outlives the harness, since the screen keeps a pointer to it and writes the resolver through
  // that pointer.
  Completion<bool>::Resolver answer;
  ScreenHarness h([&](RouteTable& routes) {
    routes.add("index", [&](const RouteMatch&) {
      struct S final : Screen {
        Completion<bool>::Resolver* answer;
        bool showCode = false;
        Node render() override { return showCode ? input(id("code-0")) : p("Sending…"); }
        void onShow() override {
          spawn([](S* s) -> Task<void> {
            Completion<bool> sent;
            *s->answer = sent.resolver();
            co_await sent;
            // The focus is requested in the same step as the state change, before a render has
            // made the field. Sent at once, it would look for an element the page does not have
            // yet.
            s->showCode = true;
            App::current().effects().focus("#code-0");
          }(this));
        }
      };
      auto s = std::make_unique<S>();
      s->answer = &answer;
      return s;
    });
  });
  h.open("/");
  auto before = h.view().renders.size();
  answer.resolve(true);
  h.idle();
  ASSERT_EQ(h.view().effectsOfKind("focus").size(), 1u);
  ASSERT_GT(h.view().renders.size(), before);
  // The page handles messages in order: the render with the field must come before the focus.
  std::size_t fieldAt = 0, focusAt = 0;
  // The log holds renders and effects together in the order sent. Zero stands for not found, which
  // works because the first render shows "Sending…" and so the field cannot be in message 0.
  for (std::size_t i = 0; i < h.view().all.size(); ++i) {
    const auto& m = h.view().all[i];
    if (!fieldAt && m.value("t", "") == "render" &&
        m["html"].get<std::string>().find("code-0") != std::string::npos)
      fieldAt = i;
    if (m.value("t", "") == "effect" && m.value("kind", "") == "focus") focusAt = i;
  }
  ASSERT_GT(fieldAt, 0u);
  EXPECT_LT(fieldAt, focusAt);
}

} // namespace
} // namespace vx::ui

namespace vx::ui {
namespace {

// A dialog whose own task waits on a dialog it opened, still open when the interface closes.
class OuterSheet final : public Sheet<bool> {
public:
  Node render() override { return p("Outer"); }
  // The inner alert is awaited by a task this sheet owns. Destroying the sheet destroys that task,
  // whose guard then asks a host that is itself being torn down to remove the alert.
  void start() {
    spawn([]() -> Task<void> { co_await App::current().dialogs().alert("Inner", "Still open"); }());
  }
};

TEST(App, ClosingTheInterfaceWithNestedDialogsOpenIsClean) {
  ScreenHarness h([](RouteTable& routes) {
    routes.add("index", [](const RouteMatch&) {
      struct S final : Screen {
        Node render() override { return p("Home"); }
      };
      return std::make_unique<S>();
    });
  });
  h.open("/");
  h.app().spawn([]() -> Task<void> {
    auto sheet = std::make_unique<OuterSheet>();
    // Taken before the move; handing over the unique_ptr does not move the sheet itself, so the
    // pointer remains good for start().
    OuterSheet* raw = sheet.get();
    auto answer = App::current().dialogs().open<bool>(std::move(sheet));
    raw->start();
    co_await answer;
  }());
  h.idle();
  EXPECT_TRUE(h.sees("Still open"));
  // The harness tears the app down with both dialogs open: ASan watches.
}

} // namespace
} // namespace vx::ui
