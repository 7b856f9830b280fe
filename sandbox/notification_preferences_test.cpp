/*
 * Takes the preferences endpoints through one long scenario with two signed-in people. The steps
 * build on each other: the owner's defaults are read, edited and saved, and the saved record then
 * has to outlast a run of refused bodies. The cashier only reads, to show that the owner's choices
 * did not spread.
 */
#include "sandbox/sandbox_test_support.h"

#include <gtest/gtest.h>

namespace vx::sandbox {
namespace {

using testing::bodyOf;
using testing::Harness;

constexpr const char* kPrefs = "/sellers/me/notification-preferences";

TEST(NotificationPreferences, EachPersonReadsAndUpdatesTheirOwn) {
  Harness h;
  std::string owner = h.signIn(), cashier = h.signIn(demo::kCashierEmail);
  ASSERT_FALSE(owner.empty());
  ASSERT_FALSE(cashier.empty());

  auto events = bodyOf(h.get(std::string(kPrefs) + "/events", owner))["events"];
  ASSERT_TRUE(events.is_array());
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events[0]["id"], "order.created");
  EXPECT_EQ(events[0]["group"], "orders");
  EXPECT_EQ(events[0]["title"]["en"], "New order");

  // Nothing chosen yet: the defaults.
  auto first = h.get(kPrefs, owner);
  // Stops the test on failure, because this body is the base of the record sent below.
  ASSERT_EQ(first->status, 200) << first->body;
  EXPECT_EQ(bodyOf(first)["language"], "en");
  EXPECT_EQ(bodyOf(first)["event_channels"], json::object());
  EXPECT_EQ(bodyOf(first)["quiet_hours"]["allow_critical"], true);
  EXPECT_EQ(bodyOf(first)["new_order_whatsapp_sources"], json::array({"online"}));

  json changed = bodyOf(first);
  changed["defaults"] = {{"push", false}};
  // An event with an empty map here, and a source listed twice below, call on the two clean-ups
  // that merged() makes.
  changed["event_channels"] = {{"order.created", {{"email", true}}},
                               {"payout.sent", json::object()}};
  changed["quiet_hours"] = {{"enabled", true},
                            {"start", "22:00"},
                            {"end", "06:30"},
                            {"timezone", "Africa/Nairobi"},
                            {"allow_critical", false}};
  changed["new_order_whatsapp_sources"] = {"pos", "online", "pos"};
  auto saved = h.put(kPrefs, changed, owner);
  ASSERT_EQ(saved->status, 200) << saved->body;
  json expected = changed;
  expected["event_channels"] = {{"order.created", {{"email", true}}}}; // an empty choice goes
  expected["new_order_whatsapp_sources"] = {"pos", "online"};
  // Comparing the whole record also proves that _id, seller_id and the time fields stay out of the
  // answer.
  EXPECT_EQ(bodyOf(saved), expected);
  EXPECT_EQ(bodyOf(h.get(kPrefs, owner)), expected) << "read back as saved";
  EXPECT_EQ(bodyOf(h.get(kPrefs, cashier))["defaults"], json::object()) << "per person";

  // A record that does not fit is refused whole: nothing of it is stored.
  const json bad[] = {
      {{"language", "fr"}},
      {{"defaults", {{"sms", true}}}},
      {{"defaults", {{"push", "yes"}}}},
      {{"event_channels", {{"order.teleported", {{"push", true}}}}}},
      {{"quiet_hours", {{"start", "25:00"}}}},
      {{"quiet_hours", {{"enabled", true}, {"start", ""}}}},
      {{"new_order_whatsapp_sources", {"fax"}}},
      {{"language", "ar"}, {"defaults", "all"}},
  };
  // The last body pairs a valid language with bad defaults: if fields were stored one at a time,
  // the language would become "ar" and the comparison after the loop would fail.
  for (const auto& body : bad) {
    auto r = h.put(kPrefs, body, owner);
    ASSERT_EQ(r->status, 400) << body.dump();
    EXPECT_FALSE(bodyOf(r).value("error", "").empty()) << body.dump();
  }
  EXPECT_EQ(bodyOf(h.get(kPrefs, owner)), expected);

  EXPECT_EQ(h.get(kPrefs)->status, 401) << "signed in only";
}

} // namespace
} // namespace vx::sandbox
