/*
 * Checks the preference rules on plain JSON first, then drives the real screen through a harness,
 * and last runs it against the sandbox backend. The fixture's backend answers a PUT with the body
 * it was sent, so a successful save hands the draft back as the stored record and the store is no
 * longer dirty. settle() follows each action that starts a request, so that the answer is in
 * before the expectations run.
 */
#include "sandbox/sandbox_test_support.h"
#include "testing/screen_harness.h"
#include "ui/core/api/requester.h"
#include "ui/core/api/test_backend.h"
#include "ui/core/notifications/notification_preferences.h"
#include "ui/core/notifications/notification_preferences_store.h"
#include "ui/screens/notifications/notification_preferences_screen.h"
#include "ui/screens/notifications/notifications_routes.h"

#include <gtest/gtest.h>

namespace vx::notifications {
namespace {

using nlohmann::json;

// Each with...() function returns the edited record, so `p` carries the result of one step into
// the next. Clearing a choice has to leave the record as if it had never been made, or the screen
// would see a change where there is none.
TEST(NotificationPreferences, EditsKeepTheRecordTidy) {
  json p = emptyPreferences();
  p = withEventChannel(p, "order.created", "email", true);
  EXPECT_EQ(p["event_channels"], (json{{"order.created", {{"email", true}}}}));
  p = withEventChannel(p, "order.created", "email", std::nullopt);
  EXPECT_EQ(p["event_channels"], json::object()) << "an empty inner map is removed";

  p = withDefaultsChannel(p, "push", false);
  EXPECT_EQ(p["defaults"], (json{{"push", false}}));
  p = withDefaultsChannel(p, "push", std::nullopt);
  EXPECT_EQ(p["defaults"], json::object());

  // Replaces the whole block with two keys, so the merge below has to keep both, add the end time
  // and fill in the zone and critical flag from the defaults.
  p["quiet_hours"] = {{"enabled", true}, {"start", "22:00"}};
  p = withQuietHours(p, {{"end", "06:00"}});
  EXPECT_EQ(p["quiet_hours"], (json{{"enabled", true},
                                    {"start", "22:00"},
                                    {"end", "06:00"},
                                    {"timezone", ""},
                                    {"allow_critical", true}}));

  // An empty record already counts as "online", so adding "pos" gives both sources and not "pos"
  // alone.
  EXPECT_EQ(whatsAppSources(emptyPreferences()), std::vector<std::string>{"online"});
  p = withWhatsAppSource(p, "pos", true);
  EXPECT_EQ(p["new_order_whatsapp_sources"], (json{"online", "pos"}));
  // Removing and adding again moves a source to the end: {"online", "pos"} becomes {"pos"}, then
  // {"pos", "online"}.
  p = withWhatsAppSource(p, "online", false);
  p = withWhatsAppSource(p, "online", true);
  EXPECT_EQ(p["new_order_whatsapp_sources"], (json{"pos", "online"}));
}

// Walks through the precedence on one channel: push is on through default_channels, off through
// the business default, and on again through the event's own entry.
TEST(NotificationPreferences, TheEffectiveChannelAndLabels) {
  const json event = {{"id", "payout.sent"}, {"default_channels", {"inbox", "push"}}};
  json p = emptyPreferences();
  EXPECT_TRUE(effectiveChannel(p, event, "push"));
  EXPECT_FALSE(effectiveChannel(p, event, "email"));
  p = withDefaultsChannel(p, "push", false);
  EXPECT_FALSE(effectiveChannel(p, event, "push")) << "the business default beats the event's";
  p = withEventChannel(p, "payout.sent", "push", true);
  EXPECT_TRUE(effectiveChannel(p, event, "push")) << "the event's own choice beats both";

  EXPECT_EQ(groupLabel("payments"), "Payments");
  EXPECT_EQ(groupLabel("stock_alerts-daily"), "Stock Alerts Daily");
  // A language that is missing falls back to English, and where there is no English either, to a
  // text that is there.
  EXPECT_EQ(localizedText(json{{"ar", "طلب"}, {"en", "Order"}}, "fr"), "Order");
  EXPECT_EQ(localizedText(json{{"sw", "Agizo"}}, "ar"), "Agizo");
  EXPECT_EQ(quietHoursProblem(json{{"quiet_hours", {{"enabled", true}, {"start", "22:00"}}}}),
            "Add start and end times for Do Not Disturb.");
  EXPECT_EQ(quietHoursProblem(emptyPreferences()), std::nullopt);
}

// The handler tells requests apart by path and method: the event catalogue, a save, and anything
// else, which gets the empty record. Each test therefore starts from no choices at all.
class PreferencesScreenTest : public ::testing::Test {
protected:
  PreferencesScreenTest() : h(defineNotificationRoutes) {
    api::api().setBackendUrl(backend.url());
    backend.setHandler([this](const httplib::Request& req, httplib::Response& res) {
      if (req.path.ends_with("/events")) {
        // The first event is in the inbox by default only, so its email and push boxes begin as
        // inherited off. The second has no group, which puts it on the "Other" card.
        json events = json::array({{{"id", "order.created"},
                                    {"group", "orders"},
                                    {"default_channels", {"inbox"}},
                                    {"title", {{"en", "New order"}, {"ar", "طلب جديد"}}}},
                                   {{"id", "misc.ping"},
                                    {"default_channels", json::array()},
                                    {"title", {{"en", "Ping"}}}}});
        res.set_content(json{{"events", events}}.dump(), "application/json");
      } else if (req.method == "PUT") {
        // Read at the time of the request through the captured `this`, so a test can switch to
        // failing saves halfway.
        if (failSave) {
          res.status = 422;
          res.set_content(R"({"error":"Quiet hours overlap"})", "application/json");
        } else {
          res.set_content(req.body, "application/json");
        }
      } else {
        res.set_content(emptyPreferences().dump(), "application/json");
      }
    });
  }
  NotificationPreferencesStore& store() { return useNotificationPreferencesStore(); }
  // Counts the saves that reached the backend, which lets a test tell a local refusal from a
  // rejected request.
  std::size_t puts() const {
    std::size_t n = 0;
    for (const auto& r : backend.requests())
      n += r.method == "PUT" ? 1 : 0;
    return n;
  }

  bool failSave = false;
  // Declared before the harness, so it is built first and destroyed last; the screen never
  // outlives the backend it calls.
  api::testing::TestBackend backend;
  vx::testing::ScreenHarness h;
};

TEST_F(PreferencesScreenTest, AChangeToggledBackIsNotDirtyAndSavingSendsTheDraft) {
  h.open("/settings/notifications");
  h.settle();
  EXPECT_TRUE(h.sees("Orders"));
  EXPECT_TRUE(h.sees("Other")) << "an event without a group";
  auto email = h.byLabel("New order: Email");
  EXPECT_EQ(email.attr("checked"), "");
  // Email is inherited off here, so ticking it stores an entry of its own; unticking it removes
  // that entry and the draft equals the saved record again.
  email.check(true);
  EXPECT_TRUE(store().isDirty());
  h.byLabel("New order: Email").check(false);
  EXPECT_FALSE(store().isDirty()) << "toggled back: nothing to save";
  EXPECT_TRUE(h.button("Save").disabled());

  h.byLabel("New order: Push").check(true);
  h.button("Save").click();
  h.settle();
  EXPECT_TRUE(h.sees("Notification preferences saved."));
  // Only push is in the body: the email box that was toggled back left no entry behind, not even a
  // false one.
  EXPECT_EQ(json::parse(backend.last().body)["event_channels"],
            (json{{"order.created", {{"push", true}}}}));
  EXPECT_FALSE(store().isDirty());
}

TEST_F(PreferencesScreenTest, DoNotDisturbNeedsBothTimesAndAFailedSaveSaysWhy) {
  h.open("/settings/notifications");
  h.settle();
  // No times are set yet, so this shows the inline hint at once, and the switch writes the
  // device's zone into the draft as well.
  h.byLabel("Do Not Disturb").check(true);
  EXPECT_TRUE(h.sees("Start and end times are required when Do Not Disturb is enabled."));
  EXPECT_EQ(store().state().draft["quiet_hours"]["timezone"], "Africa/Nairobi");
  h.button("Save").click();
  h.settle();
  EXPECT_TRUE(h.sees("Add start and end times for Do Not Disturb."));
  // The refusal came from the check in save(), before any request.
  EXPECT_EQ(puts(), 0u);

  h.byLabel("Start").select("22:00");
  h.byLabel("End").select("06:00");
  // Set only now that both times are filled in, so the save passes the local check and the 422 is
  // what stops it.
  failSave = true;
  h.button("Save").click();
  h.settle();
  EXPECT_TRUE(h.sees("Quiet hours overlap"));
  EXPECT_EQ(puts(), 1u);
  EXPECT_TRUE(store().isDirty()) << "the draft is kept";

  // "Online Store" is the only source an empty record has, so unticking it leaves none and brings
  // up the warning.
  h.byLabel("Online Store").check(false);
  EXPECT_TRUE(h.sees("No order sources selected — you won't get WhatsApp alerts for new orders."));
}

// The demo's own backend answers the screen for real: the choices are kept for the person
// signed in and read back.
TEST(PreferencesInTheDemo, TheSandboxKeepsWhatThePersonChose) {
  sandbox::testing::Harness backend;
  const std::string token = backend.signIn();
  ASSERT_FALSE(token.empty());
  vx::testing::ScreenHarness h(defineNotificationRoutes);
  api::api().setBackendUrl(backend.sandbox.url());
  api::ApiConfig config;
  // The sandbox keeps preferences per person, so the screen has to send the same token that the
  // direct read further down uses.
  config.getToken = [token] { return std::optional<std::string>(token); };
  api::api().configure(std::move(config));
  h.open("/settings/notifications");
  h.settle();
  EXPECT_FALSE(h.sees("Not found")) << h.visibleText();
  EXPECT_TRUE(h.sees("Orders"));
  EXPECT_TRUE(h.sees("Low stock"));
  h.byLabel("New order: Email").check(true);
  h.button("Save").click();
  h.settle();
  EXPECT_TRUE(h.sees("Notification preferences saved.")) << h.visibleText();

  // Reads the record straight from the sandbox, past the screen and its store, to show that the
  // choice was really kept there.
  auto stored =
      sandbox::testing::bodyOf(backend.get("/sellers/me/notification-preferences", token));
  EXPECT_EQ(stored["event_channels"], (json{{"order.created", {{"email", true}}}}));
  // Read again from the backend, the screen shows the choice.
  h.app().spawn(useNotificationPreferencesStore().refresh());
  // The screen loads by itself only on its first show, so the refresh is spawned by hand and has
  // to finish before the box is looked at.
  h.settle();
  EXPECT_EQ(h.byLabel("New order: Email").attr("checked"), "");
  EXPECT_TRUE(h.byLabel("New order: Email").node().attr("checked"));
}

} // namespace
} // namespace vx::notifications
