/*
 * Runs the inbox against a scripted test backend and a harness that controls the clock, the window
 * and the view's effects. The tests cover the poller, the store, the age and day texts, deep
 * links, the screen and the system notifications. Most of them sign in, set the backend's answer,
 * act, and let the harness settle before they check store state, requests or what is on screen.
 * Expected ages and read times rest on the harness clock standing at 2025-12-15T11:03:09Z.
 */
#include "testing/screen_harness.h"
#include "ui/core/api/api_test_fixture.h"
#include "ui/core/api/requester.h"
#include "ui/core/api/test_backend.h"
#include "ui/core/money/intl.h"
#include "ui/core/notifications/deep_link.h"
#include "ui/core/notifications/notification_time.h"
#include "ui/core/notifications/notifications_poller.h"
#include "ui/core/notifications/notifications_store.h"
#include "ui/core/notifications/notify.h"
#include "ui/core/session/auth_store.h"
#include "ui/runtime/app.h"
#include "ui/screens/notifications/notification_button.h"
#include "ui/screens/notifications/notifications_routes.h"
#include "ui/screens/notifications/notifications_screen.h"

#include <gtest/gtest.h>

namespace vx::notifications {
namespace {

using nlohmann::json;
using vx::testing::ScreenHarness;

void inboxRoutes(ui::RouteTable& routes) {
  defineNotificationRoutes(routes);
  struct Order final : ui::Screen {
    html::Node render() override { return html::h1("Order " + route().param("id")); }
  };
  // Added after defineNotificationRoutes has remembered the table, yet "/order/abc" is accepted
  // below, so routes added later must count as internal too.
  routes.add("(app)/order/[id]", [](const ui::RouteMatch&) { return std::make_unique<Order>(); });
}

json item(std::string id, std::string type, bool read, std::string createdAt,
          json extra = json::object()) {
  json n = {
      {"_id", id},       {"type", type},           {"title", "Title " + id}, {"body", "Body " + id},
      {"is_read", read}, {"created_at", createdAt}};
  // Applied last, so extra can replace a default as well as add keys: {"title", "Low stock"}
  // overwrites "Title q".
  n.update(extra);
  return n;
}

// The from offset keeps ids distinct across pages: page(12, 30) yields n30 to n41. The unread
// count of 42 is the 30 and 12 items of both pages together.
json page(std::size_t count, std::size_t from = 0) {
  json items = json::array();
  for (std::size_t i = 0; i < count; ++i)
    items.push_back(
        item("n" + std::to_string(from + i), "order_update", false, "2025-12-15T10:00:00.000Z"));
  return {{"items", items}, {"unread_count", 42}};
}

// The backend is declared before the harness, so it is built first and destroyed last, and the app
// under test never outlives the server it talks to.
class NotificationsTest : public ::testing::Test {
protected:
  NotificationsTest() : h(inboxRoutes) { api::api().setBackendUrl(backend.url()); }

  // Writes the session straight into the auth store, so no login call is needed. Code that watches
  // the store sees this as a sign-in, which the poller test relies on.
  void signIn() {
    session::useAuthStore().set([](session::AuthState& s) {
      s.isReady = true;
      s.isAuthenticated = true;
      s.token = "t";
      s.seller = {{"_id", "5f0c0c0c0c0c0c0c0c0c0c01"}, {"first_name", "Wanjiru"}};
    });
  }
  // One function answers every request until the next call replaces it, so tests that reach
  // several endpoints branch on the path. A callable that captures by reference must not run after
  // those locals are gone.
  void answer(std::function<json(const httplib::Request&)> body) {
    backend.setHandler([body](const httplib::Request& req, httplib::Response& res) {
      res.set_content(body(req).dump(), "application/json");
    });
  }
  // Counts only the unread-count endpoint, so page loads and marks do not disturb the poller's
  // figures.
  std::size_t countRequests() const {
    std::size_t n = 0;
    for (const auto& r : backend.requests())
      n += r.path.ends_with("/notifications/unread-count") ? 1 : 0;
    return n;
  }
  // The outcome is shared between this function and the spawned capture, so the task still has
  // somewhere to write if it finishes after settle returns. The result is a copy taken at that
  // moment; check done before relying on it.
  template <class T> api::testing::Outcome<T> run(ui::Task<T> task) {
    auto out = std::make_shared<api::testing::Outcome<T>>();
    h.app().spawn(api::testing::capture(std::move(task), out));
    h.settle();
    return *out;
  }
  NotificationsStore& store() { return useNotificationsStore(); }

  api::testing::TestBackend backend;
  ScreenHarness h;
};

TEST_F(NotificationsTest, ThePollerCountsEveryThirtySecondsInFrontOnComingToTheFrontAndAtSignIn) {
  answer([](const httplib::Request&) { return json{{"unread_count", 7}}; });
  h.open("/notifications");
  h.settle();
  // A baseline, so that any counts asked for while the inbox opens are not put down to the poller.
  const std::size_t atOpen = countRequests();
  NotificationsPoller poller;
  h.settle();
  EXPECT_EQ(countRequests(), atOpen) << "signed out: nothing is asked";

  signIn();
  h.settle();
  EXPECT_EQ(countRequests(), atOpen + 1) << "at sign-in";
  EXPECT_EQ(store().state().unreadCount, 7);
  // 29999 ms must not trigger a request and one more must: the interval is exactly 30000 ms.
  h.advance(29999);
  h.settle();
  EXPECT_EQ(countRequests(), atOpen + 1);
  h.advance(1);
  h.settle();
  EXPECT_EQ(countRequests(), atOpen + 2) << "30 seconds later";

  h.setFront(false);
  // Four intervals pass in the back without a request. Coming to the front then asks once, not
  // four times.
  h.advance(120000);
  h.settle();
  EXPECT_EQ(countRequests(), atOpen + 2) << "not while the window is in the back";
  h.setFront(true);
  h.settle();
  EXPECT_EQ(countRequests(), atOpen + 3) << "on coming to the front";
  // A full interval after coming to the front brings exactly one more, so the return does not
  // leave two timers running.
  h.advance(30000);
  h.settle();
  EXPECT_EQ(countRequests(), atOpen + 4);

  session::useAuthStore().set([](session::AuthState& s) { s.isAuthenticated = false; });
  h.idle();
  EXPECT_EQ(store().state().unreadCount, 0) << "sign-out resets the inbox";
  // Three intervals after sign-out still add nothing.
  h.advance(90000);
  h.settle();
  EXPECT_EQ(countRequests(), atOpen + 4);
}

TEST_F(NotificationsTest, AnAnswerThatArrivesAfterSignOutIsDropped) {
  signIn();
  h.open("/notifications");
  h.settle();
  answer([](const httplib::Request&) { return json{{"unread_count", 5}}; });
  // Holding the answer leaves the request in flight while reset runs. The 5 is then released into
  // a store that has already been cleared and must stay at 0.
  backend.hold();
  h.app().spawn(store().refreshUnreadCount());
  store().reset();
  backend.release();
  h.settle();
  EXPECT_EQ(store().state().unreadCount, 0);
}

TEST_F(NotificationsTest, PagesOfThirtyAndLoadMoreUntilAShortPage) {
  signIn();
  // The before parameter tells the two calls apart: without it the full page of 30 is served, with
  // it the short page of 12.
  answer([](const httplib::Request& req) {
    if (req.path.ends_with("/unread-count")) return json{{"unread_count", 42}};
    return req.has_param("before") ? page(12, 30) : page(30);
  });
  run(store().refresh());
  EXPECT_EQ(store().state().items.size(), 30u);
  // A page as long as the limit means there may be more; the following 12 are fewer than 30, which
  // ends the paging at 42 items.
  EXPECT_TRUE(store().state().hasMore);
  EXPECT_EQ(store().state().unreadCount, 42);
  EXPECT_EQ(backend.last().param("limit"), "30");

  run(store().loadMore());
  EXPECT_EQ(store().state().items.size(), 42u);
  EXPECT_FALSE(store().state().hasMore);
  // The cursor for the next page is a created_at value, sent exactly as the backend gave it.
  EXPECT_EQ(backend.last().param("before"), "2025-12-15T10:00:00.000Z");
  // Once hasMore is false, loadMore must return without sending, so the request count stays put.
  const std::size_t sent = backend.count();
  run(store().loadMore());
  EXPECT_EQ(backend.count(), sent) << "nothing more to load";
}

TEST_F(NotificationsTest, ARefreshThatFailsSaysWhy) {
  signIn();
  // The backend's own error text is shown when the answer carries one, and isLoading has to drop
  // on failure too or the spinner would stay.
  backend.setHandler([](const httplib::Request&, httplib::Response& res) {
    res.status = 503;
    res.set_content(R"({"error":"Inbox is resting"})", "application/json");
  });
  run(store().refresh());
  EXPECT_EQ(store().state().error.value_or(""), "Inbox is resting");
  EXPECT_FALSE(store().state().isLoading);
  // With an empty body there is no text to quote, so only the presence of some message is checked.
  backend.setHandler([](const httplib::Request&, httplib::Response& res) {
    res.status = 500;
    res.set_content("", "application/json");
  });
  run(store().refresh());
  EXPECT_FALSE(store().state().error.value_or("").empty());
}

TEST_F(NotificationsTest, MarkReadOfAnAlreadyReadItemChangesNothingButStillSends) {
  signIn();
  answer([](const httplib::Request& req) {
    if (req.path.ends_with("/mark-read")) return json{{"modified", 0}, {"unread_count", 3}};
    json items = json::array({item("a", "product", true, "2025-12-15T10:00:00Z"),
                              item("b", "payout", false, "2025-12-15T10:00:00Z")});
    return json{{"items", items}, {"unread_count", 4}};
  });
  run(store().refresh());
  // A snapshot to compare with: "a" is already read, so marking it must not alter the items, for
  // instance by adding a read_at.
  const json before = store().state().items;
  run(store().markRead({"a"}));
  EXPECT_EQ(store().state().items, before);
  EXPECT_EQ(json::parse(backend.last().body), (json{{"ids", {"a"}}}));
  // The count comes from the answer, 3, and not from subtracting locally from 4.
  EXPECT_EQ(store().state().unreadCount, 3);

  run(store().markRead({"b"}));
  EXPECT_TRUE(store().state().items[1]["is_read"].get<bool>());
  // The answer carries no read_at, so the store stamps the item with the harness clock's time.
  EXPECT_EQ(store().state().items[1]["read_at"], "2025-12-15T11:03:09.000Z");

  backend.setHandler([](const httplib::Request&, httplib::Response& res) { res.status = 500; });
  run(store().markAllRead());
  EXPECT_EQ(store().state().unreadCount, 0) << "a failing mark keeps the local marks";
}

TEST(NotificationTime, AgeTexts) {
  const std::int64_t now = 1765796589000; // 2025-12-15T11:03:09Z
  struct Case {
    std::int64_t agoSeconds;
    const char* text;
  };
  // The cases sit on each boundary. Up to 44 seconds, and for times in the future, the text is
  // "just now"; from 45 the minutes are rounded down, so 45 / 60 gives "0m ago" and 3599 / 60
  // gives "59m ago". Eight days before 15 December is past the day counts and reads "7 Dec".
  for (const Case& c :
       {Case{-5, "just now"}, Case{30, "just now"}, Case{44, "just now"}, Case{45, "0m ago"},
        Case{50, "0m ago"}, Case{3599, "59m ago"}, Case{3600, "1h ago"}, Case{86399, "23h ago"},
        Case{86400, "1d ago"}, Case{6 * 86400, "6d ago"}, Case{8 * 86400, "7 Dec"}}) {
    EXPECT_EQ(ageText(now - c.agoSeconds * 1000, now), c.text) << c.agoSeconds;
  }
  // The text overload parses first: 11:02:19 is 50 seconds before now. Text that is not a date
  // gives an empty age.
  EXPECT_EQ(ageText("2025-12-15T11:02:19Z", now), "0m ago");
  EXPECT_EQ(ageText("not a date", now), "");
  // Nairobi midnight is 21:00 UTC the day before.
  EXPECT_EQ(dayGroupOf(money::parseIsoTimestamp("2025-12-14T21:00:00Z").value(), now),
            DayGroup::Today);
  // One second earlier is 23:59:59 on 14 December in Nairobi, so it falls into Yesterday; the same
  // second a day before that is Earlier.
  EXPECT_EQ(dayGroupOf(money::parseIsoTimestamp("2025-12-14T20:59:59Z").value(), now),
            DayGroup::Yesterday);
  EXPECT_EQ(dayGroupOf(money::parseIsoTimestamp("2025-12-13T20:59:59Z").value(), now),
            DayGroup::Earlier);
  // Two digits are the most the badge shows; from 100 on it reads "99+".
  EXPECT_EQ(unreadBadgeText(99), "99");
  EXPECT_EQ(unreadBadgeText(100), "99+");
}

TEST_F(NotificationsTest, OnlyAnInternalRouteIsFollowedAndTheOrderLinkIsTheOrderRoute) {
  struct Case {
    json notification;
    std::optional<std::string> link;
  };
  // An action_url is trimmed and must match a route of the table; other schemes, "//" hosts, a
  // backslash after the slash and unknown paths give nullopt. With no action_url, or an empty one,
  // the type picks the target. An order_id is percent-encoded, so its slashes stay inside one path
  // segment: "../../x" becomes "..%2F..%2Fx".
  const std::vector<Case> cases = {
      {{{"action_url", "/order/abc"}}, "/order/abc"},
      {{{"action_url", "  /(app)/notifications "}}, "/(app)/notifications"},
      {{{"action_url", "https://evil.example/x"}}, std::nullopt},
      {{{"action_url", "//evil.example/x"}}, std::nullopt},
      {{{"action_url", "/\\evil.example"}}, std::nullopt},
      {{{"action_url", "javascript:alert(1)"}}, std::nullopt},
      {{{"action_url", "/no/such/place"}}, std::nullopt},
      {{{"type", "order_update"}, {"order_id", "65f0a1"}}, "/(app)/order/65f0a1"},
      {{{"type", "order_update"}, {"order_id", "../../x"}}, "/(app)/order/..%2F..%2Fx"},
      {{{"type", "order_update"}}, "/(app)/(tabs)/orders"},
      {{{"type", "c2b"}, {"action_url", ""}}, "/(app)/finance/transactions"},
      {{{"type", "product"}}, "/(app)/notifications"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(deepLinkFor(c.notification), c.link) << c.notification.dump();
}

TEST_F(NotificationsTest, TheInboxMarksARowReadAndFollowsOnlyAnInternalActionUrl) {
  signIn();
  answer([](const httplib::Request& req) {
    if (req.path.ends_with("/mark-read")) return json{{"unread_count", 1}};
    // One item for each day group: "ext" is 30 seconds old and so "just now", "int" is from the
    // day before, and "old" is far enough back to show its date. Only the first two are unread,
    // hence two marks.
    json items =
        json::array({item("ext", "order_update", false, "2025-12-15T11:02:39Z",
                          {{"action_url", "https://phish.example/pay"}, {"priority", "urgent"}}),
                     item("int", "order_update", false, "2025-12-14T10:00:00Z",
                          {{"action_url", "/order/o7"}, {"priority", "high"}}),
                     item("old", "payout", true, "2025-12-01T10:00:00Z")});
    return json{{"items", items}, {"unread_count", 2}};
  });
  h.open("/notifications");
  h.settle();
  EXPECT_TRUE(h.sees("Today"));
  EXPECT_TRUE(h.sees("Yesterday"));
  EXPECT_TRUE(h.sees("Earlier"));
  EXPECT_TRUE(h.sees("Urgent"));
  EXPECT_TRUE(h.sees("Priority"));
  EXPECT_TRUE(h.sees("just now"));
  EXPECT_TRUE(h.sees("1 Dec"));
  EXPECT_EQ(h.byRole("img", "Unread").count(), 2u);

  // The click still marks the row read, taking the marks from two to one, although its address is
  // not followed.
  h.byText("Title ext").click();
  h.settle();
  EXPECT_EQ(h.currentPath(), "/notifications") << "an outside address is not opened";
  EXPECT_EQ(h.byRole("img", "Unread").count(), 1u);
  // The path alone would not show a request to open the address outside the app, so the view's
  // effects are checked as well.
  EXPECT_TRUE(h.view().effectsOfKind("open").empty());

  h.byText("Title int").click();
  h.settle();
  EXPECT_EQ(h.currentPath(), "/order/o7");
}

TEST_F(NotificationsTest, FiltersSearchAndEmptyStates) {
  signIn();
  answer([](const httplib::Request&) {
    // Item "q" has the type "system" and counts as a product only through its product_id. All
    // three are read, so the Unread filter finds nothing and shows its own empty text.
    json items = json::array({item("o", "order_update", true, "2025-12-15T10:00:00Z"),
                              item("p", "card_settled", true, "2025-12-15T10:00:00Z"),
                              item("q", "system", true, "2025-12-15T10:00:00Z",
                                   {{"product_id", "p9"}, {"title", "Low stock"}})});
    return json{{"items", items}, {"unread_count", 0}};
  });
  h.open("/notifications");
  h.settle();
  h.byRole("tab", "Unread").click();
  EXPECT_TRUE(h.sees("You’re all caught up"));
  h.byRole("tab", "Products").click();
  EXPECT_TRUE(h.sees("Low stock"));
  EXPECT_FALSE(h.sees("Title o"));
  h.byRole("tab", "Payments").click();
  EXPECT_TRUE(h.sees("Title p"));
  // The filter and the search apply together, so the test goes back to All before typing.
  h.byRole("tab", "All").click();
  // The spaces and capitals check that the query is trimmed and case is ignored: "  LOW " finds
  // "Low stock".
  h.byPlaceholder("Search notifications").type("  LOW ");
  EXPECT_TRUE(h.sees("Low stock"));
  EXPECT_FALSE(h.sees("Title p"));
  h.byPlaceholder("Search notifications").fill("zebra");
  EXPECT_TRUE(h.sees("No results"));
}

// A body or title of any length is rendered whole (the styles clamp it, the title attribute
// keeps it); the row's age, unread mark and the screen's actions are still there.
TEST_F(NotificationsTest, AVeryLongBodyKeepsTheRowsAgeAndTheActions) {
  signIn();
  const std::string body(10000, 'B');
  const std::string title(10000, 'T');
  // The strings are captured by reference, so this handler may only run while title and body are
  // in scope.
  answer([&](const httplib::Request& req) {
    if (req.path.ends_with("/mark-read")) return json{{"unread_count", 0}};
    return json{
        {"items",
         json::array({item("long", "order_update", false, "2025-12-15T11:02:39Z",
                           {{"title", title}, {"body", body}, {"action_url", "/order/o7"}})})},
        {"unread_count", 1}};
  });
  h.open("/notifications");
  h.settle();
  EXPECT_TRUE(h.sees(body));
  EXPECT_EQ(h.bySelector("p", "title", body).count(), 1u);
  EXPECT_EQ(h.bySelector("strong", "title", title).count(), 1u);
  EXPECT_TRUE(h.sees("just now"));
  EXPECT_EQ(h.byRole("img", "Unread").count(), 1u);
  EXPECT_TRUE(h.button("Mark all as read").exists());
  h.byText(title).click();
  h.settle();
  EXPECT_EQ(h.currentPath(), "/order/o7");
}

// The counts come from the view's recorded effects and add up over a whole test, so the
// expectations are running totals.
class NotifyTest : public NotificationsTest {
protected:
  void SetUp() override { h.open("/notifications"); }
  std::size_t shown() { return h.view().effectsOfKind("notify").size(); }
  std::size_t asked() { return h.view().effectsOfKind("notifyRequest").size(); }
};

TEST_F(NotifyTest, InsideTheHostUndecidedPermissionIsAskedAndOnlyGrantedShows) {
  notificationEnvironment().kind = NotificationHostKind::DesktopHost;
  // "default" means the user has not decided yet, which is the state that leads to a request.
  h.view().scriptEffect("notifyPermission", {{"ok", true}, {"value", "default"}});
  h.view().scriptEffect("notifyRequest", {{"ok", true}, {"value", "granted"}});
  run(notify(kOfflineSalesSynced, "3 sales"));
  EXPECT_EQ(asked(), 1u);
  // An assertion that stops the test, because the next line indexes the first effect.
  ASSERT_EQ(shown(), 1u);
  EXPECT_EQ(h.view().effectsOfKind("notify")[0]["title"], "Offline sales synced");

  // The permission is still scripted as "default", so notify asks a second time; the refusal
  // leaves the shown total at 1.
  h.view().scriptEffect("notifyRequest", {{"ok", true}, {"value", "denied"}});
  run(notify(kSavedOffline, kProductQueuedBody));
  EXPECT_EQ(asked(), 2u);
  EXPECT_EQ(shown(), 1u) << "refused: dropped silently";

  h.view().scriptEffect("notifyPermission", {{"ok", true}, {"value", "denied"}});
  run(notify(kSavedOffline, kProductQueuedBody));
  EXPECT_EQ(asked(), 2u) << "a decided refusal is not asked again";

  // Permission is granted here, so the missing service alone must keep the notification from being
  // shown.
  notificationEnvironment().kind = NotificationHostKind::DesktopHostWithoutService;
  h.view().scriptEffect("notifyPermission", {{"ok", true}, {"value", "granted"}});
  run(notify(kSavedOffline, kProductQueuedBody));
  EXPECT_EQ(shown(), 1u) << "no notification service: nothing";
}

TEST_F(NotifyTest, AWebPageIsNeverAskedAndShowsOnlyWithPermissionAlreadyGranted) {
  // An undecided permission, which makes the desktop host ask, must lead to neither a request nor
  // a notification here.
  h.view().scriptEffect("notifyPermission", {{"ok", true}, {"value", "default"}});
  run(notify(kDeletedOffline, kDeletedOfflineBody));
  EXPECT_EQ(asked(), 0u);
  EXPECT_EQ(shown(), 0u);
  h.view().scriptEffect("notifyPermission", {{"ok", true}, {"value", "granted"}});
  // The view refuses the effect itself. It still counts as shown, because the attempt was
  // recorded, but the task has to finish without an error.
  h.view().scriptEffect("notify", {{"ok", false}, {"value", "NotAllowedError"}});
  auto out = run(notify(kCustomerSavedOffline, kCustomerSavedOfflineBody));
  EXPECT_TRUE(out.done);
  EXPECT_FALSE(out.error) << "a failure never surfaces";
  EXPECT_EQ(shown(), 1u);
}

} // namespace
} // namespace vx::notifications
