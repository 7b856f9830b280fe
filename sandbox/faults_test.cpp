/*
 * Checks route matching directly and the effect of faults through real HTTP requests. Apart from
 * the matching table, the tests start a Harness, sign in before setting a fault, and compare the
 * answers with the sandbox's own counts to see which requests reached a handler. Faults are set
 * both through the sandbox object and through the control routes.
 */
#include "sandbox/faults.h"
#include "sandbox/sandbox_test_support.h"

#include <algorithm>
#include <atomic>
#include <gmock/gmock.h>
#include <thread>
#include <vector>

namespace vx::sandbox {
namespace {

using testing::bodyOf;
using testing::Harness;
using testing::json;

TEST(FaultRoutes, MatchMethodPathAndPrefix) {
  struct Case {
    const char* route;
    const char* method;
    const char* path;
    bool matches;
  };
  // The second row shows that a route without a star must match the whole path, and the last that
  // the /api/v1 prefix is removed from the route as well as from the path.
  const Case cases[] = {
      {"/sync/pull", "GET", "/api/v1/sync/pull", true},
      {"/sync/pull", "GET", "/api/v1/sync/pull/more", false},
      {"POST /sync/push", "POST", "/api/v1/sync/push", true},
      {"POST /sync/push", "GET", "/api/v1/sync/push", false},
      {"/sellers/me/pos/*", "POST", "/api/v1/sellers/me/pos/checkout", true},
      {"/sellers/me/pos/*", "GET", "/api/v1/sellers/me/locations", false},
      {"/api/v1/products/me", "GET", "/api/v1/products/me", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.route) + " vs " + c.method + " " + c.path);
    EXPECT_EQ(Faults::matches(c.route, c.method, c.path), c.matches);
  }
}

TEST(Faults, FailTheNextRequestsThenAnswerNormally) {
  Harness h;
  std::string token = h.signIn();
  h.sandbox.failNext("GET /sync/pull", 2, 503, "Backend is down for maintenance");
  for (int i = 0; i < 2; ++i) {
    auto r = h.get("/sync/pull", token);
    EXPECT_EQ(r->status, 503);
    EXPECT_EQ(bodyOf(r)["error"], "Backend is down for maintenance");
  }
  // Two failures were scripted, so the third pull finds the rule used up.
  EXPECT_EQ(h.get("/sync/pull", token)->status, 200);
  EXPECT_EQ(h.sandbox.counts().pullRequests, 1) << "failed requests never reach the handler";
}

TEST(Faults, DropClosesTheConnectionWithoutAnAnswer) {
  Harness h;
  std::string token = h.signIn();
  h.sandbox.dropNext("POST /sync/push", 1);
  auto dropped = h.post("/sync/push", {{"mutations", json::array()}}, token);
  // A result without a response converts to false, which is how the client reports a connection
  // closed before an answer.
  EXPECT_FALSE(dropped) << "got HTTP " << (dropped ? dropped->status : 0);
  EXPECT_EQ(h.sandbox.counts().pushRequests, 0);
  auto next = h.post("/sync/push", {{"mutations", json::array()}}, token);
  ASSERT_TRUE(next);
  EXPECT_EQ(next->status, 200);
}

// Held requests must leave the server free: the controls and the other routes answer while forty
// pushes wait out an hour's latency, and removing the fault lets them finish. Nothing here is
// timed: with the fault back, the waits below outlast the test's time limit.
TEST(Faults, HeldRequestsLeaveTheControlsAndOtherRoutesFree) {
  constexpr int kHeld = 40;
  static constexpr auto kForever = std::chrono::hours(1);
  Harness h;
  const std::string token = h.signIn();
  const int port = h.sandbox.port();
  auto patientClient = [port] {
    auto c = std::make_unique<httplib::Client>("127.0.0.1", port);
    // A shorter read timeout would end a held push on the client side before its answer could
    // come.
    c->set_read_timeout(std::chrono::duration_cast<std::chrono::seconds>(kForever).count());
    return c;
  };
  h.sandbox.addLatency("POST /sync/push", kForever);

  std::atomic<int> pushed{0};
  std::vector<std::thread> pushes;
  for (int i = 0; i < kHeld; ++i) {
    pushes.emplace_back([&] {
      // A client per thread gives each push its own connection, and so its own worker on the
      // server.
      auto c = patientClient();
      auto r =
          c->Post("/api/v1/sync/push", h.auth(token), R"({"mutations":[]})", "application/json");
      if (r && r->status == 200) ++pushed;
    });
  }
  // Waits until all forty pushes are held at once; without it the requests below could be answered
  // before the workers are taken up, and would prove nothing.
  ASSERT_TRUE(h.sandbox.awaitDelayed(kHeld, kForever));

  auto c = patientClient();
  httplib::Headers control = {{"X-Sandbox-Control", h.sandbox.controlToken()}};
  auto counts = c->Get("/__sandbox/counts", control);
  ASSERT_TRUE(counts);
  EXPECT_EQ(counts->status, 200);
  auto products = c->Get("/api/v1/products/me", h.auth(token));
  ASSERT_TRUE(products);
  EXPECT_EQ(products->status, 200);
  EXPECT_EQ(pushed, 0) << "the pushes are still held";

  auto removed = c->Delete("/__sandbox/faults", control);
  ASSERT_TRUE(removed);
  EXPECT_EQ(removed->status, 200);
  // Joined before the totals are read, and before the locals that the threads capture by reference
  // go away.
  for (auto& t : pushes)
    t.join();
  EXPECT_EQ(pushed, kHeld);
  EXPECT_EQ(h.sandbox.counts().pushRequests, kHeld);
}

TEST(ControlEndpoint, NeedsTheTokenAndDrivesTheSameFaults) {
  Harness h;
  std::string token = h.signIn();
  json fault = {{"route", "/products/me"}, {"kind", "fail"}, {"status", 500}, {"count", 1}};
  auto refused = h.client->Post("/__sandbox/faults", fault.dump(), "application/json");
  EXPECT_EQ(refused->status, 403);
  httplib::Headers control = {{"X-Sandbox-Control", h.sandbox.controlToken()}};
  ASSERT_EQ(h.client->Post("/__sandbox/faults", control, fault.dump(), "application/json")->status,
            200);
  EXPECT_EQ(h.get("/products/me", token)->status, 500);
  // This also shows that the refused request added no fault: a second rule with one use would make
  // this answer 500 too.
  EXPECT_EQ(h.get("/products/me", token)->status, 200);

  auto code = h.client->Get("/__sandbox/codes?email=njeri@kilimani-corner.example", control);
  ASSERT_EQ(code->status, 200);
  EXPECT_EQ(bodyOf(code)["code"], *h.sandbox.lastSignInCode(demo::kOwnerEmail));
  // With after_polls at 0 the checkout answer itself already reports the failure, so the test has
  // no need to poll.
  json outcome = {{"outcome", "failed"}, {"after_polls", 0}, {"reason", "Insufficient funds"}};
  ASSERT_EQ(h.client->Put("/__sandbox/payments/mpesa", control, outcome.dump(), "application/json")
                ->status,
            200);
  json answer = bodyOf(h.post(
      "/sellers/me/pos/checkout",
      {{"phone", "0712345678"}, {"items", {{{"product_id", demo::productId(1)}, {"quantity", 1}}}}},
      token));
  EXPECT_EQ(answer["status"], "failed");
  EXPECT_EQ(answer["failure_reason"], "Insufficient funds");
  // A checkout whose payment fails still counts as an order created.
  EXPECT_EQ(bodyOf(h.client->Get("/__sandbox/counts", control))["orders_created"], 1);

  EXPECT_EQ(h.client->Get("/__sandbox/orders")->status, 403);
  json orders = bodyOf(h.client->Get("/__sandbox/orders", control))["orders"];
  ASSERT_TRUE(orders.is_array());
  // Counted by id and not by list length, so other orders in the list do not disturb the check.
  EXPECT_EQ(std::count_if(orders.begin(), orders.end(),
                          [&](const json& o) { return o["_id"] == answer["order_id"]; }),
            1);
}

} // namespace
} // namespace vx::sandbox
