/*
 * Exercises the path from a screen's offline write to the outbox and the locally cached tables,
 * then the queries that read those tables. Later tests cover the reverse direction, where the
 * answer to a product write made online is folded into the cached table. The tests share one
 * fixture type, whose helpers read a table row or the queue, and `h.settle()` lets started tasks
 * finish before their effects are checked.
 */
#include "ui/core/money/money.h"
#include "ui/core/sync/sync_test_support.h"

namespace vx::sync {
namespace {

using nlohmann::json;
using testing::SyncFixture;

using Writers = SyncFixture;

// Follows one cart through all its outputs: the returned result, the table row and the queue
// entry. The expected total is 19.99 * 3 = 59.97, less 5, which gives 54.97.
TEST_F(Writers, AnOfflineSaleIsBuiltQueuedAndShownAtOnce) {
  api::api().setReceiptLinkBase("https://r.example");
  OfflineOrderInput in;
  in.items.emplace_back("Sugar", 19.99, 3);
  in.sellerId = "seller-1";
  in.discountAmount = 5;
  auto sale = createOfflineOrder(in);
  EXPECT_EQ(sale.total, 54.97);
  // Rebuilds the order number from the six characters after the dash, since the time part before
  // it would be shared by sales made close together.
  std::string random = sale.clientUuid.substr(sale.clientUuid.find('-') + 1, 6);
  for (auto& c : random)
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_EQ(sale.orderNumber, "OFF-" + random);
  EXPECT_EQ(sale.receiptUrl, "https://r.example/r/" + sale.clientUuid);

  json order = row("orders", sale.orderId);
  EXPECT_EQ(order["items"][0]["subtotal"], 59.97);
  EXPECT_EQ(order["items"][0]["seller_id"], "seller-1");
  EXPECT_EQ(order["items"][0]["status"], "delivered");
  // The item was made without a product id, so the key must be missing, not null or empty.
  EXPECT_FALSE(order["items"][0].contains("product_id"));
  EXPECT_EQ(order["item_count"], 3);
  EXPECT_EQ(order["subtotal"], 59.97);
  // The order holds 5.0 here; nlohmann::json compares integers and doubles by value, so the two
  // are equal.
  EXPECT_EQ(order["discount"], 5);
  EXPECT_EQ(order["total"], 54.97);
  EXPECT_EQ(order["payment"]["method"], "cash");
  EXPECT_EQ(order["payment"]["status"], "paid");
  EXPECT_EQ(order["shipping_address"]["full_name"], "Walk-in customer");
  EXPECT_EQ(order["shipping_address"]["country"], "Kenya");
  EXPECT_EQ(order["platform"], "pos-offline");
  EXPECT_EQ(order["service_fee_rate"], 0.0);
  EXPECT_FALSE(order.contains("location_id"));

  auto queued = outboxSnapshot();
  // ASSERT stops the test here when the queue is empty, before the first entry is indexed.
  ASSERT_EQ(queued.size(), 1u);
  EXPECT_EQ(queued[0].id, sale.clientUuid) << "the sale's mutation id is its client id";
  EXPECT_EQ(queued[0].op, "upsert");
  // A second sale moments later has a number of its own.
  EXPECT_NE(createOfflineOrder(in).orderNumber, sale.orderNumber);

  // A default input has no items, which is refused before an id is minted.
  EXPECT_THROW(createOfflineOrder(OfflineOrderInput()), std::invalid_argument);
  EXPECT_EQ(money::roundShillings(19.99 * 3), 59.97);
  // In doubles 0.1 + 0.2 is slightly more than 0.3; rounding must land on the same double as the
  // literal.
  EXPECT_EQ(money::roundShillings(0.1 + 0.2), 0.3);
}

TEST_F(Writers, ProductEditsKeepOnlyEditableFieldsAndAddUp) {
  // Puts the product in the cached table directly, without queueing it, so the entries counted
  // below come from the edits alone.
  getTableStore("products").applyRow(json{{"_id", "p1"}, {"title", "Sugar"}, {"price", 180}});
  auto kept = saveProductEditOffline("p1", json{{"price", 185}, {"seller_id", "x"}, {"stock", 4}});
  // `seller_id` is not an editable field, so it is missing from the returned names as well as from
  // the queued row.
  EXPECT_EQ(kept, (std::vector<std::string>{"price", "stock"}));
  saveProductEditOffline("p1", json{{"title", "White Sugar"}});
  auto queued = outboxSnapshot();
  // Two edits leave one entry that carries the fields of both, because the second is merged over
  // the first.
  ASSERT_EQ(queued.size(), 1u);
  json sent = queued[0].row;
  EXPECT_EQ(sent["price"], 185);
  EXPECT_EQ(sent["stock"], 4);
  EXPECT_EQ(sent["title"], "White Sugar");
  EXPECT_FALSE(sent.contains("seller_id"));
  EXPECT_TRUE(sent["updated_at"].is_string());
  EXPECT_EQ(row("products", "p1")["price"], 185) << "shown over the cached row";

  deleteProductOffline("p1");
  // The first entry is now the delete, so the edits waiting before it are no longer at the head of
  // the queue.
  EXPECT_EQ(outboxSnapshot()[0].op, "delete");
}

TEST_F(Writers, CustomersOffline) {
  // The spaces are trimmed away, so this counts as having no e-mail address.
  EXPECT_THROW(createCustomerOffline(json{{"first_name", "Achieng"}, {"email", "   "}}),
               std::invalid_argument);
  std::string id = createCustomerOffline(
      json{{"first_name", "Achieng"}, {"email", "  Achieng@Mail.Example "}, {"total_spent", 900}});
  json c = row("customers", id);
  EXPECT_EQ(c["email"], "achieng@mail.example");
  EXPECT_EQ(c["first_name"], "Achieng");
  // `total_spent` is not in the list of customer fields, so a caller cannot set it through this
  // path.
  EXPECT_FALSE(c.contains("total_spent"));
  // Both times come from a single clock reading, so they match exactly.
  EXPECT_EQ(c["created_at"], c["updated_at"]);
  EXPECT_EQ(id.size(), 24u);
  auto kept = saveCustomerEditOffline(id, json{{"kra_pin", "A123456789Z"}, {"name", "x"}});
  EXPECT_EQ(kept, std::vector<std::string>{"kra_pin"});
  // Creation and edit share one entry: the edit starts from the pending new customer, so the
  // e-mail it did not mention survives.
  EXPECT_EQ(outboxSize(), 1u);
  EXPECT_EQ(outboxSnapshot()[0].row["email"], "achieng@mail.example") << "merged over the pending";
}

TEST_F(Writers, ABusinessSaleWithABuyerPinNeedsTheBackend) {
  EXPECT_TRUE(canSellOffline(std::nullopt));
  EXPECT_TRUE(canSellOffline(std::string("  ")));
  EXPECT_FALSE(canSellOffline(std::string("P051234567X")));
}

// The four orders differ in which fields they have, to show how gaps are treated: c has no
// creation date, b and c have no fulfillment status, and d has an unreadable date and no payment.
TEST_F(Writers, CachedQueriesFilterAndSortNewestFirst) {
  auto& orders = getTableStore("orders");
  const json rows[] = {
      json{{"_id", "a"},
           {"created_at", "2025-12-10T10:00:00Z"},
           {"status", "cancelled"},
           {"payment", {{"status", "paid"}}},
           {"fulfillment_status", "fulfilled"}},
      json{{"_id", "b"},
           {"created_at", "2025-12-12T10:00:00Z"},
           {"status", "open"},
           {"payment", {{"status", "pending"}}}},
      json{{"_id", "c"}, {"updated_at", "2025-12-11T10:00:00Z"}, {"status", "open"}},
      json{{"_id", "d"}, {"created_at", "not a date"}, {"status", "archived"}},
  };
  orders.applyRows(rows);
  auto ids = [](const std::vector<json>& list) {
    std::vector<std::string> out;
    for (const auto& r : list)
      out.push_back(r["_id"]);
    return out;
  };
  using V = std::vector<std::string>;
  // c is placed by its `updated_at`, between b (12 December) and a (10 December); d, whose date
  // cannot be parsed, comes last.
  EXPECT_EQ(ids(cachedOrders("all")), (V{"b", "c", "a", "d"}));
  // Only a is marked fulfilled. Orders without a fulfillment status count as unfulfilled.
  EXPECT_EQ(ids(cachedOrders("unfulfilled")), (V{"b", "c", "d"}));
  // A missing payment counts as unpaid, so c and d are listed beside b, whose payment is pending.
  EXPECT_EQ(ids(cachedOrders("unpaid")), (V{"b", "c", "d"}));
  // The cancelled a and the archived d drop out.
  EXPECT_EQ(ids(cachedOrders("open")), (V{"b", "c"}));

  const json people[] = {json{{"_id", "1"}, {"first_name", "Wanjiru"}, {"phone", "0712 345678"}},
                         json{{"_id", "2"}, {"name", "Otieno Traders"}, {"email", "o@t.example"}}};
  getTableStore("customers").applyRows(people);
  // The search text is trimmed and matched without regard to case, and part of a word is enough: "
  // WANJ " finds Wanjiru. The next two lines match a name and the start of a phone number.
  EXPECT_EQ(ids(cachedCustomers("  WANJ ")), V{"1"});
  EXPECT_EQ(ids(cachedCustomers("traders")), V{"2"});
  EXPECT_EQ(ids(cachedCustomers("0712")), V{"1"});

  const json products[] = {json{{"_id", "p1"}, {"status", "draft"}},
                           json{{"_id", "p2"}, {"status", "active"}}};
  getTableStore("products").applyRows(products);
  EXPECT_EQ(ids(cachedProducts("draft")), V{"p1"});
  EXPECT_EQ(cachedProducts("all").size(), 2u);
}

TEST_F(Writers, SyncedTableRowsComeNewestFirstAndOnlyChangeWithTheTable) {
  const json rows[] = {json{{"_id", "a"}, {"updated_at", "2025-12-10"}},
                       json{{"_id", "b"}, {"updated_at", "2025-12-12"}}, json{{"_id", "c"}}};
  getTableStore("suppliers").applyRows(rows);
  SortedRows first = useSyncedTable("suppliers");
  ASSERT_EQ(first->size(), 3u);
  EXPECT_EQ((*first)[0]->at("_id"), "b");
  // c has no `updated_at` and sorts after the dated rows.
  EXPECT_EQ((*first)[2]->at("_id"), "c");
  EXPECT_EQ(useSyncedTable("suppliers"), first) << "the same rows while the table is unchanged";
  getTableStore("suppliers").applyRow(json{{"_id", "d"}, {"updated_at", "2025-12-13"}});
  // The added row must give a different result from the one held in `first`.
  EXPECT_NE(useSyncedTable("suppliers"), first);
  // The overload with a selector returns what the selector computes, here the row count: three
  // rows plus d.
  EXPECT_EQ(useSyncedTable("suppliers", [](const TableSnapshot& s) { return s.rows.size(); }), 4u);
}

// --- The product-write hand-off ---

api::ProductWrite productWrite(std::string kind, std::optional<std::string> id, json response,
                               bool* sameSession) {
  // Builds a write as the API layer would hand it over. The session check reads through the
  // pointer at call time, so a test can end the session by changing its flag; the flag must
  // outlive the write.
  api::ProductWrite w;
  w.kind = std::move(kind);
  w.productId = std::move(id);
  w.response = std::move(response);
  w.isSameSession = [sameSession] { return *sameSession; };
  return w;
}

TEST_F(Writers, ProductWritesUpdateTheCachedTable) {
  bool same = true;
  getTableStore("products").applyRow(json{{"_id", "p1"}, {"title", "Sugar"}, {"stock", 3}});
  auto update = productWrite("update", "p1", json{{"_id", "p1"}, {"price", 185}}, &same);
  update.fields = json{{"title", "White Sugar"}};
  publishProductWrite(update);
  // Three sources end up in one row: stock 3 from the cached row, the title from the fields sent,
  // and the price 185 from the response.
  EXPECT_EQ(row("products", "p1"),
            (json{{"_id", "p1"}, {"title", "White Sugar"}, {"stock", 3}, {"price", 185}}));

  publishProductWrite(productWrite("delete", "p1", json{{"ok", true}}, &same));
  EXPECT_TRUE(row("products", "p1").is_null());
  // A delete without an id names no row, and a create whose answer has no `_id` gives no key to
  // store under, so both throw.
  EXPECT_THROW(publishProductWrite(productWrite("delete", std::nullopt, nullptr, &same)),
               std::runtime_error);
  EXPECT_THROW(publishProductWrite(productWrite("create", std::nullopt, json{{"ok", 1}}, &same)),
               std::runtime_error);

  same = false; // signed out meanwhile
  // The answer itself is valid; only the ended session keeps p2 out of the table.
  publishProductWrite(productWrite("create", std::nullopt, json{{"_id", "p2"}}, &same));
  EXPECT_TRUE(row("products", "p2").is_null());
}

TEST_F(Writers, AnAnswerThatIsNotAProductIsReadBack) {
  bool same = true;
  // The response holds a message and no product, which is what leads to `readBack` being called.
  auto w = productWrite("update", "p3", json{{"message", "saved"}}, &same);
  w.fields = json{{"title", "Salt"}};
  int reads = 0;
  w.readBack = [&reads](const std::string& id) -> ui::Task<api::Response> {
    ++reads;
    api::ApiResponse r;
    // The product is nested under "product" here, and the checks below expect it to be unwrapped
    // before it is stored.
    r.data = json{{"product", {{"_id", id}, {"title", "Salt 500g"}, {"price", 60}}}};
    co_return r;
  };
  publishProductWrite(w);
  h.settle();
  EXPECT_EQ(reads, 1);
  // The read-back title "Salt 500g" replaces the "Salt" that was sent.
  EXPECT_EQ(row("products", "p3")["title"], "Salt 500g");
  EXPECT_EQ(row("products", "p3")["price"], 60);

  // Created before the write is published, so that the message logged while it settles is
  // captured.
  storage::testing::LogCapture logs;
  auto wrong = productWrite("update", "p4", nullptr, &same);
  wrong.fields = json{{"title", "Rice"}};
  wrong.readBack = [](const std::string&) -> ui::Task<api::Response> {
    api::ApiResponse r;
    // The id differs from the p4 that was asked for, so this record must not be stored in its
    // place.
    r.data = json{{"_id", "someone-else"}};
    co_return r;
  };
  publishProductWrite(wrong);
  h.settle();
  // With the read-back rejected, the row keeps the title that was sent, and the failure shows as a
  // single log line instead of an exception.
  EXPECT_EQ(row("products", "p4")["title"], "Rice");
  EXPECT_EQ(logs.count("[sync/products] Could not refresh the saved product: Product read-back "
                       "returned an invalid product"),
            1u);
}

} // namespace
} // namespace vx::sync
