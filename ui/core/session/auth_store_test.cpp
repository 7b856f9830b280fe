/*
 * Tests for permissions, the login challenge, error messages and the signed-in session across
 * restarts. The first tests check answers directly, or on a store whose state is set by hand; the
 * StartUp, CompleteLogin and Unauthorized tests run the interface against a scripted backend.
 * There a Profile outlives each AppRun: one run leaves token, records and queue behind, and a
 * later run on the same profile restores or clears them. Tests compare three places that must
 * agree: the store's state, the vault's token and the cached records in local storage.
 */
#include "ui/core/api/test_backend.h"
#include "ui/core/session/auth_error_message.h"
#include "ui/core/session/login_challenge.h"
#include "ui/core/session/permissions.h"
#include "ui/core/session/session_test_support.h"
#include "ui/core/storage/sync_storage.h"
#include "ui/core/sync/sync.h"

#include <gtest/gtest.h>

namespace vx::session {
namespace {

using nlohmann::json;
using namespace testing;
using api::testing::TestBackend;

// completeLogin refuses a seller without `_id`, so this record carries one; `store_name` is the
// field the refresh tests change to tell the cached copy from the fetched one.
const json kSeller = {{"_id", "665000000000000000000001"}, {"store_name", "Duka"}};
// Far beyond the tests' clocks: the requester never takes it for an expired token.
const std::string kLiveToken = jwtExpiringAt(4102444800);

// Everything the sync engine asks for fails; the session's own calls answer as the test says.
void answerSellerWith(TestBackend& backend, int status, json body) {
  // The handler runs for requests that arrive after this function has returned, so it captures
  // status and body by value; references to the parameters would dangle.
  backend.setHandler([status, body](const httplib::Request& req, httplib::Response& res) {
    if (req.path == "/api/v1/sellers/me") {
      res.status = status;
      res.set_content(body.dump(), "application/json");
    } else {
      // A 503 and not a 401, because a 401 can end the session and would blur what the seller
      // answer alone causes.
      res.status = 503;
      res.set_content(R"({"error":"unavailable"})", "application/json");
    }
  });
}

// A signed-in profile left behind by an earlier run: token, seller, a synced product, a queued
// sale, and the sync metadata.
void leaveCachedSession(Profile& profile, const std::string& url, const std::string& token,
                        const std::string& sellerText) {
  // startUp is not called on this run, so no session is restored here. The sync calls below take
  // no profile argument and need this run to be alive, as its database is the one in use.
  AppRun run(profile, url);
  run.vault->setToken(token);
  storage::LocalStorage(*run.db).setItem(kSellerDataKey, sellerText);
  json product = {{"_id", "665002000000000000000001"},
                  {"title", "White Sugar 1kg"},
                  {"updated_at", "2025-12-01T08:00:00.000Z"}};
  sync::getTableStore("products").applyRow(product);
  sync::getTableStore("products").flush();
  sync::enqueueUpsert("orders", json{{"_id", "665007000000000000000099"}, {"total", 185}});
  storage::storage().set(storage::KEYS.meta, json{{"lastPulledAt", "2025-12-01T08:00:00.000Z"}});
  // Wait for the vault before the run is destroyed: the next AppRun on this profile gets its token
  // from the same secret store.
  runTask(run.harness, run.vault->flush());
}

TEST(Permissions, OwnerHoldsEveryKeyStaffExactlyTheirs) {
  ::vx::testing::ScreenHarness h;
  auto& store = useAuthStore();
  struct Case {
    const char* who;
    bool signedIn;
    json staff;
    std::vector<std::string_view> held;
  };
  // Built from PERMISSIONS, so a key added there is expected of the owner without a change here.
  std::vector<std::string_view> all;
  for (const auto& p : PERMISSIONS)
    all.push_back(p.key);
  std::vector<Case> cases = {
      {"owner", true, nullptr, all},
      {"staff without permissions", true, json{{"_id", "s1"}, {"permissions", json::array()}}, {}},
      {"staff with two",
       true,
       json{{"_id", "s1"}, {"permissions", {"manage_orders", "view_customers"}}},
       {kManageOrders, kViewCustomers}},
      {"staff with a malformed list",
       true,
       json{{"_id", "s1"}, {"permissions", "manage_orders"}},
       {}},
      {"nobody signed in", false, nullptr, {}},
  };
  for (const auto& c : cases) {
    // The store is shared by the five cases, so each sets all four fields and inherits nothing
    // from the one before.
    store.set([&](AuthState& s) {
      s.isAuthenticated = c.signedIn;
      // A null staff record means the owner, so isStaff follows from the record's type: the
      // malformed list still belongs to a staff member and must not fall through to owner rights.
      s.isStaff = c.staff.is_object();
      s.staff = c.staff;
      // Set even when nobody is signed in, which leaves isAuthenticated as the only reason for
      // that case to hold nothing.
      s.seller = kSeller;
    });
    for (const auto& p : PERMISSIONS) {
      // Both directions are checked for each key: with two permissions held, two of the nine keys
      // must be granted and the other seven denied.
      bool expected = std::find(c.held.begin(), c.held.end(), p.key) != c.held.end();
      EXPECT_EQ(store.hasPermission(p.key), expected) << c.who << ": " << p.key;
    }
  }
}

TEST(Permissions, RolePresets) {
  EXPECT_EQ(rolePermissions("admin").size(), 9u);
  // Vectors compare element by element, so the order of the preset counts as well as its content.
  EXPECT_EQ(rolePermissions("manager"),
            (std::vector<std::string>{"manage_orders", "manage_inventory", "view_customers",
                                      "view_analytics", "manage_settings"}));
  EXPECT_EQ(rolePermissions("staff"),
            (std::vector<std::string>{"manage_orders", "manage_inventory", "view_customers"}));
  EXPECT_TRUE(rolePermissions("custom").empty());
  EXPECT_EQ(roleLabel("manager"), "Manager");
  // There is no "cashier" role, so the label is the key itself.
  EXPECT_EQ(roleLabel("cashier"), "cashier");
}

TEST(LoginChallenge, NeedsAnIdAFutureExpiryAndAnEmailDestination) {
  const ui::Millis now = 1765796589000; // 2025-12-15T11:03:09Z
  // The expiry lies ten minutes after `now`. The three destinations cover one required channel,
  // one optional channel and one that is dropped.
  json good = {{"challenge_id", "c1"},
               {"expires_at", "2025-12-15T11:13:09.000Z"},
               {"destinations",
                {{{"channel", "email"}, {"masked", "n***@kilimani-corner.example"}},
                 {{"channel", "whatsapp"}, {"masked", "+254 7** *** 678"}},
                 {{"channel", "sms"}, {"masked", "x"}}}}};
  auto challenge = validateLoginChallenge(good, now);
  EXPECT_EQ(challenge.challengeId, "c1");
  ASSERT_EQ(challenge.destinations.size(), 2u) << "channels the app cannot offer are left out";
  // Index 1 is WhatsApp because accepted destinations keep the answer's order.
  EXPECT_EQ(challenge.destinations[1].masked, "+254 7** *** 678");

  // Both helpers edit a copy, so `good` stays valid for the next case.
  auto without = [&](const char* key) {
    json j = good;
    j.erase(key);
    return j;
  };
  auto with = [&](const char* key, json value) {
    json j = good;
    j[key] = std::move(value);
    return j;
  };
  // Except for the last entry, each differs from the accepted answer in one field, so a refusal
  // can only come from that field. The passed expiry is 11:03:08, one second before `now`.
  std::vector<std::pair<const char*, json>> refused = {
      {"no challenge id", without("challenge_id")},
      {"empty challenge id", with("challenge_id", "")},
      {"no expiry", without("expires_at")},
      {"expiry not a date", with("expires_at", "soon")},
      {"expiry passed", with("expires_at", "2025-12-15T11:03:08.000Z")},
      {"whatsapp only",
       with("destinations", json::array({{{"channel", "whatsapp"}, {"masked", "x"}}}))},
      {"no destinations", with("destinations", json::array())},
      {"destinations not a list", with("destinations", "email")},
      {"not an object", json::array()},
  };
  for (const auto& [what, answer] : refused) {
    // The catch lets the text be checked as well as the type: whatever the cause, the person reads
    // the same sentence. An exception of another type escapes and fails the test.
    try {
      validateLoginChallenge(answer, now);
      ADD_FAILURE() << what << " was accepted";
    } catch (const LoginChallengeError& e) {
      EXPECT_STREQ(e.what(),
                   "Login verification is unavailable. Please update the app or try again later.")
          << what;
    }
  }
}

TEST(AuthErrorMessage, TheAnswersErrorThenMessageThenTheFallback) {
  const char* fallback = "Login failed. Please try again.";
  // Both fields are present, so this shows `error` winning over `message`; the next check has
  // `message` alone.
  EXPECT_EQ(authErrorMessage(
                api::Error::http(401, {{"error", "Invalid email or password"}, {"message", "m"}}),
                fallback),
            "Invalid email or password");
  EXPECT_EQ(authErrorMessage(api::Error::http(400, {{"message", "Bad input"}}), fallback),
            "Bad input");
  EXPECT_EQ(authErrorMessage(api::Error::http(500, "<html>oops</html>"), fallback), fallback)
      << "an answer without a sentence gets the fallback, not the status text";
  EXPECT_EQ(
      authErrorMessage(
          api::Error::transport(api::TransportError::Kind::Timeout, "Request timed out"), fallback),
      "Request timed out");
  EXPECT_EQ(authErrorMessage(api::Error::local(""), fallback), fallback);
}

TEST(StartUp, WithoutACachedSessionIsReadyAndSignedOutWithoutAsking) {
  Profile profile;
  TestBackend backend;
  AppRun run(profile, backend.url());
  run.startUp();
  run.harness.open("/");
  run.harness.settle();
  EXPECT_TRUE(run.store().state().isReady);
  EXPECT_FALSE(run.store().state().isAuthenticated);
  // Without a cached session there is nothing to refresh, so start-up must not send a single
  // request.
  EXPECT_EQ(backend.count(), 0u);
  EXPECT_EQ(run.harness.currentPath(), "/login");
}

TEST(StartUp, TheCachedSessionIsUsableAtOnceAndTheBusinessIsRefreshed) {
  Profile profile;
  TestBackend backend;
  leaveCachedSession(profile, backend.url(), kLiveToken, kSeller.dump());
  json fresh = kSeller;
  fresh["store_name"] = "Duka Jipya";
  answerSellerWith(backend, 200, fresh);

  AppRun run(profile, backend.url());
  // Hold the answers before start-up begins; otherwise the refresh could finish before the cached
  // state is looked at.
  backend.hold();
  run.startUp();
  ASSERT_TRUE(run.harness.loop().runUntil([&] { return run.store().state().isAuthenticated; }));
  EXPECT_FALSE(run.store().state().isReady) << "the loader waits for the refresh";
  EXPECT_EQ(run.store().state().seller["store_name"], "Duka");
  EXPECT_EQ(run.store().state().token, kLiveToken);
  backend.release();
  run.harness.settle();
  EXPECT_TRUE(run.store().state().isReady);
  EXPECT_EQ(run.store().state().seller["store_name"], "Duka Jipya");
  // The fetched record must also replace the cached one on disk, or the next start would show the
  // old name again.
  EXPECT_EQ(json::parse(*run.item(kSellerDataKey))["store_name"], "Duka Jipya");
  bool asked = false;
  for (const auto& r : backend.requests()) {
    // Each matching request overwrites `asked`, so the last one decides, and it stays false when
    // the seller was never asked for.
    if (r.path == "/api/v1/sellers/me") asked = r.header("Authorization") == "Bearer " + kLiveToken;
  }
  EXPECT_TRUE(asked) << "the refresh carries the cached token";
}

TEST(StartUp, NoNetworkKeepsTheCachedSession) {
  Profile profile;
  TestBackend backend;
  leaveCachedSession(profile, backend.url(), kLiveToken, kSeller.dump());
  // Nothing listens on port 9 of loopback here: the refresh gets no answer at all.
  AppRun run(profile, "http://127.0.0.1:9");
  run.startUp();
  run.harness.open("/login");
  run.harness.settle();
  // A refresh that fails must still end the loading state, or an offline start would never get
  // past the loader.
  EXPECT_TRUE(run.store().state().isReady);
  EXPECT_TRUE(run.store().state().isAuthenticated);
  EXPECT_EQ(run.store().state().seller["store_name"], "Duka");
  EXPECT_EQ(sync::outboxSize(), 1u) << "the queue waits for the network";
  EXPECT_NE(run.harness.currentPath(), "/login")
      << "signed in: the sign-in stack sends the person on";
}

TEST(StartUp, A401OnTheRefreshSignsOutAndLeavesNothingOfTheAccount) {
  Profile profile;
  TestBackend backend;
  leaveCachedSession(profile, backend.url(), kLiveToken, kSeller.dump());
  // The token is far from expiry, yet a 401 on this refresh ends the session. The Unauthorized
  // test below shows that a 401 on an ordinary request does not while the token is live.
  answerSellerWith(backend, 401, json{{"error", "Session revoked"}});
  {
    AppRun run(profile, backend.url());
    run.startUp();
    run.harness.open("/");
    run.harness.settle();
    EXPECT_TRUE(run.store().state().isReady);
    EXPECT_FALSE(run.store().state().isAuthenticated);
    EXPECT_EQ(run.harness.currentPath(), "/login");
    EXPECT_FALSE(run.vault->getToken());
    EXPECT_FALSE(run.item(kSellerDataKey));
    // The token's removal has to reach the secret store before this run closes, or the later run
    // could read it back.
    runTask(run.harness, run.vault->flush());
  }
  // What a later run finds in storage.
  AppRun later(profile, backend.url());
  // These checks come before startUp, so they see what the first run left rather than anything the
  // second one cleaned up.
  EXPECT_TRUE(sync::readTable("products").empty());
  EXPECT_TRUE(sync::readTable("orders").empty());
  // SessionSync::clearAccountData clears the queue only when the unsent changes could be set
  // aside; had that failed, the sale would still count here.
  EXPECT_EQ(sync::outboxSize(), 0u);
  EXPECT_TRUE(storage::storage().get(storage::KEYS.meta).is_null());
  EXPECT_FALSE(later.item(kSellerDataKey));
  EXPECT_FALSE(later.item(kStaffDataKey));
  later.startUp();
  later.harness.settle();
  EXPECT_FALSE(later.store().state().isAuthenticated);
  EXPECT_FALSE(later.vault->getToken());
}

TEST(StartUp, ACachedRecordThatDoesNotParseStartsSignedOut) {
  Profile profile;
  TestBackend backend;
  // The text is cut off inside the id, so the JSON cannot be parsed although the token beside it
  // is live.
  leaveCachedSession(profile, backend.url(), kLiveToken, "{\"_id\": \"6650");
  AppRun run(profile, backend.url());
  run.startUp();
  run.harness.settle();
  EXPECT_TRUE(run.store().state().isReady);
  EXPECT_FALSE(run.store().state().isAuthenticated);
  EXPECT_FALSE(run.vault->getToken());
  EXPECT_FALSE(run.item(kSellerDataKey));
  // The session is dropped before the refresh, so the live token is never sent.
  EXPECT_EQ(backend.count(), 0u);
}

TEST(CompleteLogin, RefusesASessionWithoutTokenOrSellerId) {
  Profile profile;
  TestBackend backend;
  AppRun run(profile, backend.url());
  struct Case {
    const char* what;
    std::string token;
    json seller;
  };
  std::vector<Case> cases = {{"no token", "", kSeller},
                             {"seller without _id", kLiveToken, json{{"store_name", "Duka"}}},
                             {"no seller", kLiveToken, nullptr}};
  for (const auto& c : cases) {
    auto out = runTask(run.harness, run.store().completeLogin(c.token, c.seller));
    // runTask gives up after 50 rounds, so an unfinished task has to be told apart from one that
    // ended without an error.
    ASSERT_TRUE(out->done) << c.what;
    EXPECT_EQ(api::testing::messageOf(out->error),
              "Login verification did not return a valid session. Please sign in again.")
        << c.what;
    // The cases share one run, so a refused login must leave state, record and token untouched for
    // the next.
    EXPECT_FALSE(run.store().state().isAuthenticated) << c.what;
    EXPECT_FALSE(run.item(kSellerDataKey)) << c.what;
    EXPECT_FALSE(run.vault->getToken()) << c.what;
  }
}

TEST(CompleteLogin, AStaffSignInFollowedByAnOwnerSignInRemovesStaffData) {
  Profile profile;
  TestBackend backend;
  answerSellerWith(backend, 200, kSeller);
  AppRun run(profile, backend.url());
  json staff = {
      {"_id", "665005000000000000000001"}, {"role", "staff"}, {"permissions", {"manage_orders"}}};
  auto first =
      runTask(run.harness, run.store().completeLogin(jwtExpiringAt(4102444800), kSeller, staff));
  ASSERT_FALSE(first->error) << api::testing::messageOf(first->error);
  EXPECT_TRUE(run.store().state().isStaff);
  EXPECT_EQ(json::parse(*run.item(kStaffDataKey))["_id"], "665005000000000000000001");
  // The staff record lists only manage_orders; the same question is asked again after the owner
  // signs in.
  EXPECT_FALSE(run.store().hasPermission(kViewCustomers));

  // No staff argument this time: that alone makes it an owner sign-in, and it must remove the
  // staff record the first one stored.
  auto second = runTask(run.harness, run.store().completeLogin(kLiveToken, kSeller));
  ASSERT_FALSE(second->error) << api::testing::messageOf(second->error);
  EXPECT_FALSE(run.item(kStaffDataKey));
  EXPECT_FALSE(run.store().state().isStaff);
  EXPECT_TRUE(run.store().state().staff.is_null());
  EXPECT_TRUE(run.store().hasPermission(kViewCustomers));
  EXPECT_EQ(run.vault->getToken(), kLiveToken);
  EXPECT_EQ(json::parse(*run.item(kSellerDataKey))["_id"], kSeller["_id"]);
}

TEST(Unauthorized, OnlyAnExpiredTokenSignsOut) {
  Profile profile;
  TestBackend backend;
  // Every path answers 401, so the two halves of the test differ only in the token's expiry.
  backend.setHandler([](const httplib::Request&, httplib::Response& res) {
    res.status = 401;
    res.set_content(R"({"error":"Unauthorized"})", "application/json");
  });
  AppRun run(profile, backend.url());
  // Still within its lifetime on the interface's clock: a 401 for it is the caller's business.
  auto live = runTask(run.harness, run.store().completeLogin(kLiveToken, kSeller));
  ASSERT_FALSE(live->error);
  runTask(run.harness, api::testing::discard(api::api().get("/orders")));
  EXPECT_TRUE(run.store().state().isAuthenticated);

  // 1700000000 seconds is in November 2023. Signing in with such a token still succeeds; the
  // expiry matters once a request is answered with 401.
  auto expired =
      runTask(run.harness, run.store().completeLogin(jwtExpiringAt(1700000000), kSeller));
  ASSERT_FALSE(expired->error);
  ASSERT_TRUE(run.store().state().isAuthenticated);
  runTask(run.harness, api::testing::discard(api::api().get("/orders")));
  // Let the sign-out run to its end before the state, the vault and the record are read.
  run.harness.settle();
  EXPECT_FALSE(run.store().state().isAuthenticated);
  EXPECT_FALSE(run.vault->getToken());
  EXPECT_FALSE(run.item(kSellerDataKey));
}

} // namespace
} // namespace vx::session
