/*
 * Runs the generic collection routes through real HTTP requests against the seeded demo shop. The
 * list test relies on the seeded ids and their order, while the record tests follow one customer
 * from creation to deletion and check the stamps against a clock the test moves itself. The
 * remaining cases cover error answers and the rule that a seller has a single default location.
 */
#include "sandbox/ids.h"
#include "sandbox/sandbox_test_support.h"

#include <gmock/gmock.h>
#include <set>

namespace vx::sandbox {
namespace {

using testing::bodyOf;
using testing::Harness;
using testing::json;

TEST(GenericList, PagesSearchesFiltersAndSorts) {
  Harness h;
  std::string token = h.signIn();
  // Gathering ids in a set shows that pages neither overlap nor skip: 15 + 15 + 10 rows must give
  // 40 distinct ids.
  std::set<std::string> seen;
  for (int page = 1; page <= 3; ++page) {
    json answer = bodyOf(h.get("/products/me?limit=15&page=" + std::to_string(page), token));
    EXPECT_EQ(answer["total"], 40);
    EXPECT_EQ(answer["pages"], 3);
    EXPECT_EQ(answer["has_more"], page < 3);
    EXPECT_EQ(answer["products"].size(), page < 3 ? 15u : 10u);
    for (const auto& p : answer["products"])
      seen.insert(p["_id"]);
  }
  EXPECT_EQ(seen.size(), 40u);

  struct Case {
    std::string query;
    std::vector<int> products; // expected, in order
  };
  // Results are compared in exact order, so a case checks sorting as well as matching. The
  // upper-case search shows that case is ignored, and the minus sign puts the latest product, 40,
  // before 39.
  const Case cases[] = {
      {"search=SUGAR", {1}},
      {"search=kcs-034-02", {34}}, // a variant's SKU
      {"status=draft", {38}},
      {"status=archived", {40}},
      {"search=bread&status=active", {9}},
      {"sort=price&sort_dir=desc&limit=3", {31, 35, 33}},
      {"sort=price&sort_dir=asc&limit=2&status=active", {15, 24}},
      {"sort=-created_at&limit=2", {40, 39}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.query);
    json answer = bodyOf(h.get("/products/me?" + c.query, token));
    std::vector<std::string> got, want;
    for (const auto& p : answer["products"])
      got.push_back(p["_id"]);
    for (int n : c.products)
      want.push_back(demo::productId(n));
    EXPECT_EQ(got, want);
  }
  EXPECT_EQ(bodyOf(h.get("/buyers?search=kamau", token))["customers"][0]["_id"],
            demo::customerId(2));
  EXPECT_EQ(bodyOf(h.get("/orders?status=draft", token))["orders"].size(), 1u);
  EXPECT_EQ(bodyOf(h.get("/sellers/me/locations", token)).size(), 2u) << "a bare array";
}

TEST(GenericRecords, CreateGetUpdateDeleteWithBackendStamps) {
  Harness h;
  std::string token = h.signIn();
  // "forged" is not a valid record id, so a new one must be issued. The spaces and capitals in the
  // address check that it is tidied before storing.
  auto created = h.post(
      "/buyers", {{"first_name", "Halima"}, {"email", " Halima@Example.com "}, {"_id", "forged"}},
      token);
  ASSERT_EQ(created->status, 201) << created->body;
  json customer = bodyOf(created)["customer"];
  std::string id = customer["_id"];
  EXPECT_TRUE(isRecordId(id));
  EXPECT_EQ(customer["email"], "halima@example.com");
  EXPECT_EQ(customer["created_at"], "2025-12-15T11:03:09.000Z");
  EXPECT_EQ(customer["updated_at"], customer["created_at"]);

  // 1500 ms moves the stamp from 11:03:09.000 to 11:03:10.500. The patch also tries to overwrite
  // created_at, which must keep its first value.
  h.clock.advance(1500);
  auto updated = h.patch("/buyers/" + id, {{"phone", "+254711222333"}, {"created_at", "x"}}, token);
  ASSERT_EQ(updated->status, 200);
  json after = bodyOf(updated)["customer"];
  EXPECT_EQ(after["first_name"], "Halima") << "an update merges";
  EXPECT_EQ(after["phone"], "+254711222333");
  EXPECT_EQ(after["created_at"], "2025-12-15T11:03:09.000Z");
  EXPECT_EQ(after["updated_at"], "2025-12-15T11:03:10.500Z");

  json page = bodyOf(h.get("/buyers/" + id, token));
  // The customer page must embed the very record the update answered with.
  EXPECT_EQ(page["customer"], after);
  EXPECT_EQ(page["stats"]["total_orders"], 0);

  // Products answer the record itself; a product needs a title.
  auto product = h.post("/products", {{"title", "  Chapati Flour 1kg "}, {"price", 160}}, token);
  ASSERT_EQ(product->status, 201);
  EXPECT_EQ(bodyOf(product)["title"], "Chapati Flour 1kg");
  EXPECT_EQ(bodyOf(product)["status"], "active");
  auto untitled = h.post("/products", {{"price", 10}}, token);
  EXPECT_EQ(untitled->status, 400);
  EXPECT_EQ(bodyOf(untitled)["error"], "Title is required");

  // The second delete answers 404, since a removed record is treated like one that never existed.
  ASSERT_EQ(h.del("/buyers/" + id, token)->status, 200);
  EXPECT_EQ(h.get("/buyers/" + id, token)->status, 404);
  EXPECT_EQ(h.del("/buyers/" + id, token)->status, 404);
}

TEST(GenericRecords, BadRequestsGetJsonErrors) {
  Harness h;
  std::string token = h.signIn();
  // Sent through the raw client because the post helper is given JSON values and so cannot carry
  // broken text.
  auto badJson = h.client->Post("/api/v1/buyers", h.auth(token), "{oops", "application/json");
  EXPECT_EQ(badJson->status, 400);
  EXPECT_TRUE(bodyOf(badJson)["error"].is_string());
  auto unknown = h.get("/no-such-thing", token);
  EXPECT_EQ(unknown->status, 404);
  EXPECT_EQ(bodyOf(unknown)["error"], "Not found");
  EXPECT_EQ(h.get("/buyers", "")->status, 401);
}

TEST(Locations, OneDefaultAtATime) {
  Harness h;
  std::string token = h.signIn();
  auto added =
      h.post("/sellers/me/locations", {{"name", "Karen Pop-up"}, {"default", true}}, token);
  ASSERT_EQ(added->status, 201);
  json list = bodyOf(h.get("/sellers/me/locations", token));
  // Counting over the whole list shows that making the new location the default also clears the
  // flag on any earlier one.
  int defaults = 0;
  for (const auto& l : list)
    defaults += l["default"].get<bool>() ? 1 : 0;
  EXPECT_EQ(defaults, 1);
  EXPECT_EQ(bodyOf(added)["default"], true);
  // A name made of spaces counts as missing.
  EXPECT_EQ(h.post("/sellers/me/locations", {{"name", "  "}}, token)->status, 400);
}

} // namespace
} // namespace vx::sandbox
