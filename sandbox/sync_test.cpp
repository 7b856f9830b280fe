/*
 * Drives pull, push and the change stream through requests to a fresh Harness in each test. The
 * helpers build a mutation or a till sale, push it and hand back its single result, or follow
 * cursors until the last page. Tests move the harness clock by hand to place edits before or after
 * a stored time and to reach a receipt's due time. Expected counts, prices and order numbers rest
 * on the demo data, so a change to that data has to be carried over here.
 */
#include "sandbox/sandbox_test_support.h"
#include "sandbox/time_text.h"

#include <gmock/gmock.h>
#include <set>

namespace vx::sandbox {
namespace {

using testing::bodyOf;
using testing::Harness;
using ::testing::HasSubstr;
using testing::json;
using ::testing::Not;
using testing::StreamReader;

// Every page of one pull run, as the device's engine walks them.
std::vector<json> pullAll(Harness& h, const std::string& token, const std::string& since,
                          const std::string& limit) {
  std::vector<json> pages;
  std::string cursor;
  // The bound ends the loop even if a cursor never advances, so a paging mistake shows as a failed
  // test and not as a hang.
  for (int guard = 0; guard < 100; ++guard) {
    std::string query = "/sync/pull?limit=" + limit;
    // Appended without URL encoding, which suits times ending in "Z". An offset such as "+03:00"
    // would need its plus sign escaped.
    if (!since.empty()) query += "&since=" + since;
    if (!cursor.empty()) query += "&cursor=" + cursor;
    auto r = h.get(query, token);
    if (!r || r->status != 200) {
      // ASSERT macros need a void function, so the failure is added by hand and the pages read so
      // far are returned.
      ADD_FAILURE() << "pull failed: " << (r ? r->body : "no answer");
      break;
    }
    pages.push_back(bodyOf(r));
    if (!pages.back()["has_more"].get<bool>()) break;
    // Reached only when has_more is true, since next_cursor is null on the last page and would not
    // convert to a string.
    cursor = pages.back()["next_cursor"];
  }
  return pages;
}

// A table without changes is missing from its page, so the default empty array counts it as zero.
std::size_t rowsIn(const std::vector<json>& pages, const std::string& table) {
  std::size_t n = 0;
  for (const auto& p : pages)
    n += p["changes"].value(table, json::array()).size();
  return n;
}

json mutation(const std::string& id, const std::string& table, const std::string& op,
              const json& row) {
  // The fixed client_time is not read by applyMutation; conflicts are decided by the row's own
  // updated_at.
  return {{"id", id},
          {"table", table},
          {"op", op},
          {"row", row},
          {"client_time", "2025-12-15T11:00:00.000Z"}};
}

json pushOne(Harness& h, const std::string& token, const json& m) {
  // json::array keeps the lone mutation wrapped in a list, as push refuses anything but an array.
  auto r = h.post("/sync/push", {{"mutations", json::array({m})}}, token);
  EXPECT_EQ(r->status, 200) << r->body;
  // Results come back in the order of the mutations, so the only one is at index 0.
  return bodyOf(r)["results"][0];
}

TEST(SyncPull, WalksTheSyncedTablesInCursorPagesThenOnlyNewChanges) {
  Harness h;
  std::string token = h.signIn();
  // A small page forces many cursor steps: the 58 rows counted below already need nine pages of 7.
  auto pages = pullAll(h, token, "", "7");
  ASSERT_GT(pages.size(), 5u);
  // Covers every page but the last, which is checked separately below.
  for (std::size_t i = 0; i + 1 < pages.size(); ++i) {
    EXPECT_TRUE(pages[i]["has_more"].get<bool>());
    EXPECT_TRUE(pages[i]["next_cursor"].is_string());
  }
  EXPECT_FALSE(pages.back()["has_more"].get<bool>());
  EXPECT_TRUE(pages.back()["next_cursor"].is_null());

  std::set<std::string> ids, tables;
  std::size_t rows = 0;
  for (const auto& page : pages) {
    for (const auto& [table, list] : page["changes"].items()) {
      tables.insert(table);
      for (const auto& row : list) {
        // The table is part of the key, so the same id in two tables would not pass for a repeated
        // row.
        ids.insert(table + "/" + row["_id"].get<std::string>());
        ++rows;
      }
    }
  }
  EXPECT_EQ(rows, ids.size()) << "no row comes twice";
  EXPECT_EQ(rowsIn(pages, "products"), 40u);
  EXPECT_EQ(rowsIn(pages, "customers"), 8u);
  EXPECT_EQ(rowsIn(pages, "orders"), 8u);
  EXPECT_EQ(rowsIn(pages, "staff"), 2u);
  // Only the synced tables travel: never locations, vouchers or the seller.
  EXPECT_THAT(tables, ::testing::IsSubsetOf({"products", "orders", "customers", "staff",
                                             "suppliers", "purchase_orders", "segments"}));

  std::string since = pages.back()["server_time"];
  // The store gives changes filed after `since`, so the clock has to move before the edits below
  // or they would share its time.
  h.clock.advance(1000);
  // The whole `changes` object is empty, since pull adds a table's key only together with its
  // first row.
  EXPECT_TRUE(pullAll(h, token, since, "50")[0]["changes"].empty());
  ASSERT_EQ(h.patch("/buyers/" + demo::customerId(3), {{"notes", "Prefers M-Pesa"}}, token)->status,
            200);
  ASSERT_EQ(h.del("/products/" + demo::productId(12), token)->status, 200);
  auto fresh = pullAll(h, token, since, "50");
  // Both edits fit in one page of 50, so the checks below can look at the first page alone.
  ASSERT_EQ(fresh.size(), 1u);
  EXPECT_EQ(fresh[0]["changes"]["customers"][0]["notes"], "Prefers M-Pesa");
  // A deletion travels in the same list as live rows, and the device tells it apart by deleted_at.
  json marker = fresh[0]["changes"]["products"][0];
  EXPECT_EQ(marker["_id"], demo::productId(12));
  EXPECT_TRUE(marker["deleted_at"].is_string());
}

TEST(SyncPull, RefusesAnUnreadableSinceOrCursor) {
  Harness h;
  std::string token = h.signIn();
  // "yesterday" fails at its first character in millisFromIso, and "abc" gives from_chars no
  // number at all.
  EXPECT_EQ(h.get("/sync/pull?since=yesterday", token)->status, 400);
  EXPECT_EQ(h.get("/sync/pull?cursor=abc", token)->status, 400);
  // Carries no parameters, so only the missing token can be the cause of the refusal.
  EXPECT_EQ(h.get("/sync/pull")->status, 401);
}

// A cash sale as the till records it on the device: numbered "OFF-", paid, receipt pending.
json counterSale(const std::string& id, const std::string& clientUuid, const std::string& number) {
  // The amounts agree with each other: 2 at 185 make 370 for the line, the subtotal and the total.
  // Callers pass the mutation id as client_uuid too, and a fixed `_id` makes a replay point at the
  // same order.
  return {{"_id", id},
          {"order_number", number},
          {"client_uuid", clientUuid},
          {"items",
           {{{"_id", "6940000000000000000000ab"},
             {"product_id", demo::productId(1)},
             {"title", "White Sugar 1kg"},
             {"price", 185},
             {"quantity", 2},
             {"subtotal", 370}}}},
          {"subtotal", 370},
          {"total", 370},
          {"status", "delivered"},
          {"fulfillment_status", "fulfilled"},
          {"payment", {{"status", "paid"}, {"method", "cash"}}},
          {"etims_sync_status", "pending"},
          {"location_id", demo::locationId(1)},
          {"platform", "pos-offline"},
          {"updated_at", "2025-12-15T11:00:00.000Z"}};
}

TEST(SyncPush, ReplayedMutationIsDedupAndCreatesNothingNew) {
  Harness h;
  std::string token = h.signIn();
  json order = counterSale("6940000000000000000000aa", "mkz1a2b3c-q8d7f6e5a4b3c2d1", "OFF-K3J9QZ");
  json m = mutation("mkz1a2b3c-q8d7f6e5a4b3c2d1", "orders", "upsert", order);
  json first = pushOne(h, token, m);
  EXPECT_EQ(first["status"], "ok");
  EXPECT_EQ(first["server_row"]["_id"], order["_id"]);
  EXPECT_EQ(first["server_row"]["order_number"], "#1009") << "the backend numbers the sale";
  // The number given on the device is kept under its own field when order_number is replaced.
  EXPECT_EQ(first["server_row"]["offline_order_number"], "OFF-K3J9QZ");
  EXPECT_EQ(h.sandbox.counts().ordersCreated, 1);

  // The same body again: applyMutation finds the recorded id before it judges the row, and answers
  // with the order as it now stands.
  json replay = pushOne(h, token, m);
  EXPECT_EQ(replay["status"], "dedup");
  EXPECT_EQ(replay["server_row"]["order_number"], "#1009");
  EXPECT_EQ(h.sandbox.counts().ordersCreated, 1) << "one order";
  // Push counts a request before reading it, so the replay raises this count while ordersCreated
  // stays at 1.
  EXPECT_EQ(h.sandbox.counts().pushRequests, 2);

  // The sale took its stock at the till's branch once.
  json sugar = bodyOf(h.get("/products/" + demo::productId(1), token));
  // The sale was for 2 units, so stock taken a second time by the replay would show 80 here and 56
  // at the branch.
  EXPECT_EQ(sugar["stock"], 82);
  EXPECT_EQ(sugar["inventory_locations"][0]["available"], 58);
}

TEST(SyncPush, ASaleThatArrivesBySyncGetsItsTaxReceiptAfterTheDelayOnce) {
  SandboxOptions options;
  // Set explicitly so that the steps of the clock below do not depend on the default delay.
  options.etimsDelayMs = 5000;
  Harness h(options);
  std::string token = h.signIn();
  const std::string id = "6940000000000000000000b1";
  json m = mutation("mkz9x8y7w-a1b2c3d4e5f6a7b8", "orders", "upsert",
                    counterSale(id, "mkz9x8y7w-a1b2c3d4e5f6a7b8", "OFF-MKZ9X8"));
  // Posted directly and not through pushOne, because the answer's server_time is needed as well as
  // the result.
  auto pushed = h.post("/sync/push", {{"mutations", json::array({m})}}, token);
  ASSERT_EQ(pushed->status, 200) << pushed->body;
  json row = bodyOf(pushed)["results"][0]["server_row"];
  EXPECT_EQ(row["etims_sync_status"], "pending");
  EXPECT_FALSE(row.contains("etims_invoice_number"));
  // Serves as `since` further down: the receipt is issued 5 seconds later, so its change falls
  // after this time.
  const std::string pushedAt = bodyOf(pushed)["server_time"];

  // Fetches the order anew on each call, so every check sees the state after the latest
  // runDueWork.
  auto order = [&] { return bodyOf(h.get("/orders/" + id, token))["order"]; };
  // At 4999 ms nothing may be due. One more millisecond reaches exactly 5000, which must count as
  // due.
  h.clock.advance(options.etimsDelayMs - 1);
  h.sandbox.runDueWork();
  EXPECT_EQ(order()["etims_sync_status"], "pending") << "not before the delay";

  h.clock.advance(1);
  h.sandbox.runDueWork();
  json issued = order();
  EXPECT_EQ(issued["etims_sync_status"], "synced");
  EXPECT_THAT(issued["etims_invoice_number"].get<std::string>(),
              ::testing::MatchesRegex("[0-9]{10}"));
  EXPECT_FALSE(issued["etims_cu_number"].get<std::string>().empty());
  // The QR address has to carry the same invoice number as the order.
  EXPECT_THAT(issued["etims_qr_url"].get<std::string>(),
              HasSubstr(issued["etims_invoice_number"].get<std::string>()));
  EXPECT_EQ(issued["offline_order_number"], "OFF-MKZ9X8");

  // The device hears of the receipt on its next pull.
  auto pages = pullAll(h, token, pushedAt, "100");
  bool heard = false;
  for (const auto& page : pages) {
    for (const auto& o : page["changes"].value("orders", json::array()))
      heard = heard || (o["_id"] == id && o["etims_sync_status"] == "synced");
  }
  EXPECT_TRUE(heard);

  // A replay of the same push neither creates a second order nor issues a second receipt.
  EXPECT_EQ(pushOne(h, token, m)["status"], "dedup");
  // A minute is well past the 5 second delay, so a second receipt scheduled by the replay would
  // have been issued by now and could change the invoice number.
  h.clock.advance(60 * 1000);
  h.sandbox.runDueWork();
  EXPECT_EQ(order()["etims_invoice_number"], issued["etims_invoice_number"]);
  EXPECT_EQ(h.sandbox.counts().ordersCreated, 1);
}

TEST(SyncPush, OlderEditConflictsAndTheServerRowComesBack) {
  Harness h;
  std::string token = h.signIn();
  // Read first so that the later comparisons use the real price and title and not copied figures.
  json stored = bodyOf(h.get("/products/" + demo::productId(2), token));
  json r = pushOne(h, token,
                   mutation("m-old", "products", "upsert",
                            {{"_id", demo::productId(2)},
                             {"price", 199},
                             {"updated_at", "2025-01-01T00:00:00.000Z"}}));
  EXPECT_EQ(r["status"], "conflict");
  EXPECT_EQ(r["server_row"]["price"], stored["price"]);
  // Reads the product again, because a conflict answer alone would not prove that nothing was
  // written.
  EXPECT_EQ(bodyOf(h.get("/products/" + demo::productId(2), token))["price"], stored["price"]);

  // A newer edit of only some fields merges over the stored row.
  h.clock.advance(60 * 1000);
  json ok = pushOne(h, token,
                    mutation("m-new", "products", "upsert",
                             {{"_id", demo::productId(2)},
                              {"price", 240},
                              {"updated_at", isoFromMillis(h.clock.now())}}));
  EXPECT_EQ(ok["status"], "ok");
  EXPECT_EQ(ok["server_row"]["price"], 240);
  // The edit left the title out, so it must survive from the stored row.
  EXPECT_EQ(ok["server_row"]["title"], stored["title"]);
}

TEST(SyncPush, InvalidMutationsAreRejectedWithAReasonAndTheRestProceed) {
  Harness h;
  std::string token = h.signIn();
  // Sent twice below, first with an unknown operation and then as an upsert. The first can
  // therefore fail only for its operation, and its rejection must not block the second.
  json customer = {{"_id", "6940000000000000000000c1"},
                   {"first_name", "Wanjiru"},
                   {"email", "WANJIRU@example.com"}};
  // Each of the first four stops at a different check: r1 in writeRecord for want of a title, r2
  // at the id format, r3 at the table and r4 at the operation. The delete in ok2 needs an
  // updated_at no earlier than the stored row's, or it would come back as a conflict.
  json mutations = {
      mutation("r1", "products", "upsert", {{"_id", "6940000000000000000000d1"}, {"price", 10}}),
      mutation("r2", "customers", "upsert", {{"_id", "not-an-id"}, {"first_name", "X"}}),
      mutation("r3", "wishlists", "upsert", {{"_id", "6940000000000000000000d2"}}),
      mutation("r4", "customers", "merge", customer),
      mutation("ok1", "customers", "upsert", customer),
      mutation("ok2", "products", "delete",
               {{"_id", demo::productId(39)},
                {"deleted_at", "2025-12-15T11:03:09.000Z"},
                {"updated_at", "2025-12-15T11:03:09.000Z"}}),
  };
  auto r = h.post("/sync/push", {{"mutations", mutations}}, token);
  ASSERT_EQ(r->status, 200) << r->body;
  json results = bodyOf(r)["results"];
  ASSERT_EQ(results.size(), 6u);
  for (int i = 0; i < 4; ++i) {
    // Prints the result in question when a check in the loop fails.
    SCOPED_TRACE(results[i].dump());
    EXPECT_EQ(results[i]["status"], "rejected");
    EXPECT_FALSE(results[i]["reason"].get<std::string>().empty());
  }
  // The text comes from writeRecord and is passed through unchanged as the reason.
  EXPECT_EQ(results[0]["reason"], "Title is required");
  EXPECT_EQ(results[4]["status"], "ok");
  // Sent in capitals, so this also shows that the address is stored in lower case.
  EXPECT_EQ(results[4]["server_row"]["email"], "wanjiru@example.com");
  EXPECT_EQ(results[5]["status"], "ok");
  EXPECT_TRUE(results[5]["server_row"]["deleted_at"].is_string());
  EXPECT_EQ(h.get("/products/" + demo::productId(39), token)->status, 404);
  // A `mutations` value that is not an array refuses the whole request, unlike a bad entry within
  // the list.
  EXPECT_EQ(h.post("/sync/push", {{"mutations", "all of them"}}, token)->status, 400);
}

TEST(ChangeStream, ChecksTheTokenAndSignalsEveryWrite) {
  Harness h;
  std::string token = h.signIn();
  {
    StreamReader refused(h, "?token=forged");
    EXPECT_TRUE(refused.waitUntilFinished());
    EXPECT_EQ(refused.status(), 401);
  }
  StreamReader reader(h, "?token=" + token);
  // The subscription is made before the greeting is sent, so once this text arrives the writes
  // below cannot come too early to be heard.
  ASSERT_TRUE(reader.waitFor(": connected"));
  // The forged attempt was answered 401 before it could subscribe, so only this reader counts.
  EXPECT_EQ(h.sandbox.counts().streamClients, 1);

  ASSERT_EQ(h.patch("/buyers/" + demo::customerId(1), {{"notes", "VIP"}}, token)->status, 200);
  ASSERT_TRUE(reader.waitFor("event: change\ndata: "));
  EXPECT_THAT(reader.text(), HasSubstr(R"("table":"customers")"));

  ASSERT_EQ(h.post("/sellers/me/pos/sale",
                   {{"payment_method", "cash"},
                    {"items", {{{"product_id", demo::productId(9)}, {"quantity", 1}}}}},
                   token)
                ->status,
            201);
  // Events arrive apart from the sale's own answer, hence a wait and not a direct look at the
  // text.
  ASSERT_TRUE(reader.waitFor(R"("table":"orders")"));

  // The stream's URL carries the token; the log never does.
  for (const auto& line : h.log.all())
    EXPECT_THAT(line, Not(HasSubstr(token)));
  // Proves that the request was logged, so the search for the token did not pass merely on an
  // empty log.
  EXPECT_TRUE(h.log.contains("GET /api/v1/sync/stream"));

  // Ending the feed makes the provider call sink.done(), so the reader sees a normal finish with
  // status 200.
  h.sandbox.endChangeStreams();
  EXPECT_TRUE(reader.waitUntilFinished());
  EXPECT_EQ(reader.status(), 200);
}

TEST(ChangeStream, AnotherBusinessHearsNothing) {
  Harness h;
  std::string owner = h.signIn();
  auto other = bodyOf(h.post("/auth/register", {{"email", "other@example.com"},
                                                {"password", "Other-pass-1"},
                                                {"first_name", "Other"},
                                                {"store_name", "Other Shop"}}));
  StreamReader reader(h, "?token=" + other["token"].get<std::string>());
  ASSERT_TRUE(reader.waitFor(": connected"));
  // The owner's write comes first on purpose. Once the other business hears of its own later
  // write, a leaked event from this one would normally have arrived already.
  h.patch("/buyers/" + demo::customerId(1), {{"notes", "private"}}, owner);
  ASSERT_EQ(h.post("/buyers", {{"first_name", "Mine"}}, other["token"].get<std::string>())->status,
            201);
  ASSERT_TRUE(reader.waitFor("event: change"));
  // Closed before the text is examined, so the check runs on the final content.
  reader.close();
  EXPECT_THAT(reader.text(), Not(HasSubstr(demo::customerId(1))));
}

} // namespace
} // namespace vx::sandbox
