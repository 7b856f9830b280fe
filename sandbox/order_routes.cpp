// The order screens' operations that move an order along: pay, fulfil, cancel, archive, note,
// draft edits and asking for the tax receipt again.
#include "sandbox/core.h"
#include "sandbox/http_util.h"
#include "sandbox/ids.h"
#include "sandbox/order_book.h"
#include "sandbox/record_rules.h"
#include "sandbox/routes.h"
#include "sandbox/session.h"

#include <functional>

namespace vx::sandbox {
namespace {

// Changes an order and answers it; the change returns an error sentence to refuse.
using OrderChange =
    std::function<std::string(Core&, json& order, const json& body, const Principal&)>;

// Holds the steps that the order actions share, so that each route supplies only its own change.
// The change edits the loaded order in memory, and a refusal returns before writeRecord, which
// leaves the stored order as it was even if the change had already altered some fields.
httplib::Server::Handler orderAction(Core& core, OrderChange change) {
  return authed(core,
                [&core, change = std::move(change)](const httplib::Request& req,
                                                    httplib::Response& res, const Principal& who) {
                  if (!who.can("manage_orders"))
                    return sendError(res, 403, "You cannot change orders");
                  auto body = readJsonBody(req, res);
                  if (!body) return;
                  // matches[1] is the id taken from the path by kIdPattern. The lookup is under
                  // the signed-in person's seller, so an id that this seller does not have answers
                  // 404.
                  auto order = core.store->get("orders", who.sellerId, req.matches[1]);
                  if (!order) return sendError(res, 404, "Order not found");
                  if (std::string refusal = change(core, *order, *body, who); !refusal.empty())
                    return sendError(res, 400, refusal);
                  // The write can still refuse an order that the change accepted. The answer uses
                  // the record it returns, not the one passed in.
                  auto written = writeRecord(core, "orders", who.sellerId, *order, false);
                  if (!written.record) return sendError(res, 400, written.error);
                  sendJson(res, {{"order", *written.record}});
                });
}

void addEvent(Core& core, json& order, const std::string& type, const std::string& message,
              const Principal& who) {
  // operator[] adds a null when the key is missing, so a missing, null or malformed timeline
  // starts as an empty list.
  if (!order["timeline"].is_array()) order["timeline"] = json::array();
  order["timeline"].push_back({{"type", type},
                               {"message", message},
                               {"created_at", core.nowIso()},
                               {"actor_name", who.staff ? "Staff" : "Owner"}});
}

// Accepts either spelling of the status or the flag alone, so an order that carries just one of
// these marks still counts as cancelled.
bool cancelled(const json& order) {
  std::string s = textField(order, "status");
  return s == "cancelled" || s == "canceled" || order.value("cancelled", false);
}

} // namespace

void registerOrderRoutes(httplib::Server& server, Core& core) {
  const std::string one = std::string("/orders/") + kIdPattern;

  server.Post(api(one + "/mark-paid"),
              orderAction(core, [](Core& c, json& o, const json&, const Principal& who) {
                if (cancelled(o)) return std::string("A cancelled order cannot be paid");
                // Refusing here keeps a second call from moving paid_at or adding another timeline
                // entry.
                if (isPaid(o)) return std::string("This order is already paid");
                json payment = o.value("payment", json::object());
                payment["status"] = "paid";
                payment["paid_at"] = c.nowIso();
                // A method chosen earlier is kept; cash is only the fallback.
                if (!payment.contains("method")) payment["method"] = "cash";
                o["payment"] = payment;
                addEvent(c, o, "paid", "Marked as paid", who);
                return std::string();
              }));

  server.Post(api(one + "/fulfill"),
              orderAction(core, [](Core& c, json& o, const json&, const Principal& who) {
                if (cancelled(o)) return std::string("A cancelled order cannot be fulfilled");
                o["fulfillment_status"] = "fulfilled";
                // Marks the lines along with the order so that the two levels agree. With no items
                // the loop simply does not run.
                for (auto& item : o["items"])
                  item["fulfilled"] = true;
                addEvent(c, o, "fulfilled", "Order fulfilled", who);
                return std::string();
              }));

  server.Post(api(one + "/cancel"),
              orderAction(core, [](Core& c, json& o, const json&, const Principal& who) {
                if (cancelled(o)) return std::string("This order is already cancelled");
                // Both marks that cancelled() looks for are set, so readers of either one see the
                // change.
                o["status"] = "cancelled";
                o["cancelled"] = true;
                addEvent(c, o, "cancelled", "Order cancelled", who);
                return std::string();
              }));

  // Registers two opposite routes with one body. archive is captured by value because the loop
  // variable is gone by the time a request comes in.
  for (bool archive : {true, false}) {
    server.Post(api(one + (archive ? "/archive" : "/unarchive")),
                orderAction(core, [archive](Core& c, json& o, const json&, const Principal& who) {
                  o["archived"] = archive;
                  // Unarchiving writes null and keeps the key. The json(...) around both arms
                  // gives them the common type that the conditional needs.
                  o["archived_at"] = archive ? json(c.nowIso()) : json(nullptr);
                  addEvent(c, o, archive ? "archived" : "unarchived",
                           archive ? "Order archived" : "Order unarchived", who);
                  return std::string();
                }));
  }

  server.Post(api(one + "/notes"),
              orderAction(core, [](Core& c, json& o, const json& body, const Principal& who) {
                std::string note = trimmed(textField(body, "note"));
                // The text was trimmed first, so a note of nothing but spaces is refused too.
                if (note.empty()) return std::string("Write a note first");
                if (!o["internal_notes"].is_array()) o["internal_notes"] = json::array();
                // Each note gets an id of its own in the form of a record id, with its first eight
                // digits taken from the current time.
                o["internal_notes"].push_back({{"_id", newRecordId(c.now())},
                                               {"message", note},
                                               {"created_at", c.nowIso()},
                                               {"author", who.staff ? "Staff" : "Owner"}});
                return std::string();
              }));

  server.Post(api(one + "/shipping-quote"),
              orderAction(core, [](Core&, json& o, const json& body, const Principal&) {
                auto cost = body.find("shipping_cost");
                // Zero is allowed, for free shipping; a number sent as text is not.
                if (cost == body.end() || !cost->is_number() || cost->get<double>() < 0)
                  return std::string("shipping_cost must be a number of at least 0");
                o["shipping_cost"] = *cost;
                // Worked out from the parts and not from the old total, so a second quote replaces
                // the first instead of adding to it. Subtotal 1000, discount 100, shipping 250 and
                // service fee 50 give 1200; a missing part counts as 0.
                o["total"] = roundCents(o.value("subtotal", 0.0) - o.value("discount", 0.0) +
                                        cost->get<double>() + o.value("service_fee", 0.0));
                // Only an order waiting for its quote moves on; one in another status keeps it and
                // just gets the new total.
                if (textField(o, "status") == "awaiting_shipping_quote") o["status"] = "pending";
                return std::string();
              }));

  server.Put(api(one + "/draft"),
             orderAction(core, [](Core&, json& o, const json& body, const Principal&) {
               // Looks at the stored order before the body is applied, so sending "status":
               // "draft" does not open other orders to editing.
               if (textField(o, "status") != "draft")
                 return std::string("Only drafts can be edited");
               for (auto& [key, value] : body.items()) {
                 // The three keys named here are passed over without an error. Other fields
                 // replace the stored value whole, so a new items list takes the place of the old
                 // one and is not merged with it.
                 if (key != "_id" && key != "order_number" && key != "created_at") o[key] = value;
               }
               return std::string();
             }));

  // Only a draft may be deleted; other orders are cancelled or archived instead.
  server.Delete(api(one), authed(core, [&core](const auto& req, auto& res, const Principal& who) {
                  // Repeats the permission test because this route does not go through
                  // orderAction, which would read a body and write the order back.
                  if (!who.can("manage_orders"))
                    return sendError(res, 403, "You cannot change orders");
                  auto order = core.store->get("orders", who.sellerId, req.matches[1]);
                  if (!order) return sendError(res, 404, "Order not found");
                  if (textField(*order, "status") != "draft")
                    return sendError(res, 400, "Only draft orders can be deleted");
                  core.remove("orders", who.sellerId, req.matches[1]);
                  // The order loaded above is still in memory, so its _id can be answered after
                  // the removal.
                  sendJson(res, {{"success", true}, {"_id", (*order)["_id"]}});
                }));

  server.Post(api(one + "/retry-etims"),
              orderAction(core, [](Core& c, json& o, const json&, const Principal&) {
                std::string status = textField(o, "etims_sync_status");
                // A "skipped" order passes both tests, so this is also the way to ask for a
                // receipt that was left out before.
                if (!isPaid(o)) return std::string("Only paid orders get a KRA eTIMS receipt");
                if (status == "synced") return std::string("This order already has its receipt");
                // issueDueReceipts passes over orders that are not pending, so the schedule below
                // would do nothing without this. If an order comes up twice, the first turn makes
                // it "synced" and the second is passed over, so it uses one serial.
                o["etims_sync_status"] = "pending";
                c.store->scheduleReceipt(textField(o, "seller_id"), o["_id"],
                                         c.now() + c.options.etimsDelayMs);
                return std::string();
              }));
}

} // namespace vx::sandbox
