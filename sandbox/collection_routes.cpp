// Most resources are one generic JSON-document collection: list (paged, searched, filtered,
// sorted), get, create, update and delete. Collection-specific checks live in record_rules.
#include "sandbox/core.h"
#include "sandbox/http_util.h"
#include "sandbox/ids.h"
#include "sandbox/record_rules.h"
#include "sandbox/routes.h"
#include "sandbox/session.h"

#include <algorithm>
#include <cmath>

namespace vx::sandbox {
namespace {

// One row describes all the routes of a collection, so adding a resource normally means adding a
// row to the table below.
struct Resource {
  std::string path;       // below /api/v1
  std::string collection; // in the store
  std::string listKey;    // the array's name in a list answer
  std::string singular;   // the record's name in a single answer
  bool wrap = true;       // single answers as {singular: record}; else the record itself
  std::vector<std::string> searchFields; // dotted paths; empty: every top-level text
  bool bareList = false;                 // lists as a bare array
};

// The table is a function-local static because the route handlers keep references to its rows for
// as long as the server runs. Routes are registered in this order and httplib takes the first
// match, so a longer path such as /buyers/segments stands before /buyers.
const std::vector<Resource>& resources() {
  static const std::vector<Resource> all = {
      {"/products",
       "products",
       "products",
       "product",
       false,
       {"title", "sku", "barcode", "brand_name", "product_type", "variants"}},
      {"/orders",
       "orders",
       "orders",
       "order",
       true,
       {"order_number", "shipping_address.full_name", "customer.first_name", "customer.last_name",
        "customer.email", "payment.mpesa_receipt"}},
      {"/buyers/segments", "segments", "segments", "segment", true, {"name"}},
      {"/buyers",
       "customers",
       "customers",
       "customer",
       true,
       {"first_name", "last_name", "name", "email", "phone"}},
      {"/suppliers",
       "suppliers",
       "suppliers",
       "supplier",
       true,
       {"company", "contact_name", "email", "phone"}},
      {"/purchase-orders",
       "purchase_orders",
       "purchase_orders",
       "purchase_order",
       true,
       {"po_number", "supplier_name", "reference_number"}},
      {"/collections", "collections", "collections", "collection", true, {"title"}},
      {"/categories", "categories", "categories", "category", true, {"name"}},
      {"/vouchers", "vouchers", "vouchers", "voucher", true, {"code"}},
      {"/discounts", "discounts", "discounts", "discount", true, {"name"}},
      {"/gift-cards", "gift_cards", "gift_cards", "gift_card", true, {"code"}},
      {"/price-lists", "price_lists", "price_lists", "price_list", true, {"name"}},
      {"/transfers", "transfers", "transfers", "transfer", true, {}},
      {"/invoices", "invoices", "invoices", "invoice", true, {}},
      {"/menus", "menus", "menus", "menu", false, {"title", "name"}},
      {"/pages", "pages", "pages", "page", false, {"title"}},
      {"/sellers/me/locations", "locations", "locations", "location", false, {"name"}, true},
      {"/sellers/me/print-templates", "print_templates", "templates", "template", false, {}},
      {"/sellers/me/whatsapp-recipients", "whatsapp_recipients", "items", "recipient", false, {}},
      {"/sellers/me/notifications", "notifications", "items", "notification", false, {}},
      {"/sellers/me/themes", "themes", "themes", "theme", false, {"name"}},
      {"/sellers/me/media", "media", "media", "media", false, {"filename", "alt"}},
      {"/sellers/me/programs", "programs", "programs", "program", false, {"name"}},
      {"/sellers/me/domains", "domains", "domains", "domain", false, {"domain"}},
      {"/sellers/me/nivo/conversations",
       "nivo_conversations",
       "conversations",
       "conversation",
       false,
       {"title"}},
      {"/sellers/me/accounting/expenses", "expenses", "expenses", "expense", true, {}},
  };
  return all;
}

// Walks the path one object at a time: "customer.email" finds customer, then email inside it. The
// answer is null when a part is missing or when something other than an object is met before the
// path ends. The pointer reaches into doc, so it is valid while doc lives unchanged.
const json* at(const json& doc, const std::string& dotted) {
  const json* node = &doc;
  std::size_t start = 0;
  while (node && node->is_object()) {
    std::size_t dot = dotted.find('.', start);
    // Without a further dot the length is npos, which takes the rest of the path as the last key.
    auto it = node->find(dotted.substr(start, dot == std::string::npos ? dot : dot - start));
    if (it == node->end()) return nullptr;
    node = &*it;
    if (dot == std::string::npos) return node;
    start = dot + 1;
  }
  return nullptr;
}

// Whether any text in the value (arrays and objects looked into) holds the needle.
bool holds(const json& value, const std::string& needle) {
  // Only the value is lowered here, so the needle must arrive in lower case, as listAnswer passes
  // it. Numbers and booleans never match, and object keys are not looked at.
  if (value.is_string())
    return lowerCase(value.get<std::string>()).find(needle) != std::string::npos;
  if (value.is_array() || value.is_object()) {
    for (const auto& v : value) {
      if (holds(v, needle)) return true;
    }
  }
  return false;
}

// With no listed fields, only texts at the top level are tried. A listed path may end at an array
// or object, which is then searched to any depth; that is how "variants" finds a product by the
// SKU of one of its variants.
bool matchesSearch(const Resource& r, const json& doc, const std::string& needle) {
  if (r.searchFields.empty()) {
    for (const auto& [key, value] : doc.items()) {
      if (value.is_string() && holds(value, needle)) return true;
    }
    return false;
  }
  for (const auto& field : r.searchFields) {
    if (const json* v = at(doc, field); v && holds(*v, needle)) return true;
  }
  return false;
}

// Numbers before texts; missing values last in either direction.
bool sortsBefore(const json* a, const json* b, bool descending) {
  // These two tests ignore the direction on purpose; flipping them for a descending sort would
  // bring missing values to the front. Two missing values give false both ways, which the caller
  // treats as a tie.
  if (!a || a->is_null()) return false;
  if (!b || b->is_null()) return true;
  if (a->is_number() && b->is_number()) {
    double x = a->get<double>(), y = b->get<double>();
    return descending ? x > y : x < y;
  }
  // Texts differing only in case tie here and are left to the caller's tie-break.
  std::string x = a->is_string() ? lowerCase(a->get<std::string>()) : a->dump();
  std::string y = b->is_string() ? lowerCase(b->get<std::string>()) : b->dump();
  return descending ? x > y : x < y;
}

// Dots are allowed so that a nested path can be sorted on. An empty name fails, which sends a
// request without a sort to the default order. The cast matters because isalnum is undefined for
// negative char values.
bool validFieldName(const std::string& name) {
  return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.';
  });
}

// Works on its own copy of the records: filter, sort, then cut out one page. The total is taken
// after filtering, so it and the page count describe the matches and not the whole collection.
json listAnswer(Core& core, const Resource& r, const httplib::Request& req,
                const std::string& sellerId, std::vector<json> docs) {
  std::string search = lowerCase(trimmed(req.get_param_value("search")));
  std::string status = req.get_param_value("status");
  std::erase_if(docs, [&](const json& doc) {
    if (!status.empty() && status != "all" && textField(doc, "status") != status) return true;
    if (!search.empty() && !matchesSearch(r, doc, search)) return true;
    if (r.collection == "products" && req.get_param_value("low_stock") == "true") {
      // A product without its own alert level uses 5. The level itself counts as low: with an
      // alert of 5, a stock of 5 stays in the list and 6 is removed.
      double stock = doc.value("stock", 0.0), alert = doc.value("low_stock_alert", 5.0);
      return stock > alert;
    }
    return false;
  });

  std::string sort = req.get_param_value("sort");
  // A leading minus means descending and a bare name ascending, but sort_dir overrides both:
  // "-price" with sort_dir=asc ends up ascending.
  bool descending = true;
  if (!sort.empty() && sort.front() == '-') {
    sort.erase(0, 1);
  } else if (!sort.empty()) {
    descending = false;
  }
  std::string dir = lowerCase(req.get_param_value("sort_dir"));
  if (dir == "asc") descending = false;
  if (dir == "desc") descending = true;
  // A missing or malformed name falls back to newest first. The direction is worked out again
  // because the rejected name has already influenced it: "pri ce" had set ascending, yet the
  // fallback must descend unless sort_dir says asc.
  if (!validFieldName(sort)) {
    sort = "created_at";
    descending = dir != "asc";
  }
  // Comparing both ways detects ties, which are broken by the larger id first in either direction.
  // Without a fixed order among equals, records could repeat or go missing between pages fetched
  // by separate requests.
  std::stable_sort(docs.begin(), docs.end(), [&](const json& a, const json& b) {
    const json *x = at(a, sort), *y = at(b, sort);
    if (sortsBefore(x, y, descending)) return true;
    if (sortsBefore(y, x, descending)) return false;
    return textField(a, "_id") > textField(b, "_id");
  });

  int total = static_cast<int>(docs.size());
  // The lower bounds of 1 keep the page offset from going negative and the page count below from
  // dividing by zero.
  int limit = intParam(req, "limit", 20, 1, 500);
  int page = intParam(req, "page", 1, 1, 1000000);
  // Both ends are held to the number of matches, so a page past the end is an empty array and not
  // an error. With 40 matches and a limit of 15, page 3 covers 30 to 40, the page count is (40 +
  // 14) / 15 = 3, and has_more is false.
  std::size_t from = std::min(docs.size(), static_cast<std::size_t>(page - 1) * limit);
  std::size_t to = std::min(docs.size(), from + static_cast<std::size_t>(limit));
  // Parentheses matter here: with braces, the JSON library may build an array that contains the
  // array.
  json rows(std::vector<json>(docs.begin() + from, docs.begin() + to));
  if (r.bareList) return rows;
  json answer = {{r.listKey, rows},
                 {"total", total},
                 {"page", page},
                 {"limit", limit},
                 {"pages", (total + limit - 1) / limit},
                 {"has_more", static_cast<int>(to) < total}};
  // These figures are read afresh from the store instead of from docs, so searching or paging the
  // supplier list does not change them.
  if (r.collection == "suppliers") {
    double spent = 0;
    int active = 0, pending = 0;
    for (const auto& s : core.store->list("suppliers", sellerId)) {
      spent += s.value("total_spent", 0.0);
      active += s.value("active", true) ? 1 : 0;
    }
    for (const auto& po : core.store->list("purchase_orders", sellerId)) {
      std::string st = textField(po, "status");
      pending += st == "pending_supplier_approval" || st == "supplier_accepted" ||
                 st == "partially_received";
    }
    answer["bento"] = {
        {"total_spent", spent}, {"pending_pos", pending}, {"active_suppliers", active}};
  }
  if (r.collection == "notifications") {
    // Counts the filtered records before the page cut, so it can exceed the unread rows shown. A
    // record without a read flag counts as unread.
    int unread = 0;
    for (const auto& n : docs)
      unread += n.value("read", false) ? 0 : 1;
    answer["unread_count"] = unread;
  }
  return answer;
}

// An order answers as {"order": {...}}, while a product answers as the bare record.
json single(const Resource& r, const json& record) {
  return r.wrap ? json{{r.singular, record}} : record;
}

// A customer's page: the record with its orders and spending figures.
json customerPage(Core& core, const std::string& sellerId, const json& customer) {
  json orders = json::array();
  double spent = 0;
  int unpaid = 0;
  std::string last;
  // Orders are tied to a customer by the id inside their embedded customer object, so all of the
  // seller's orders are scanned.
  for (const auto& o : core.store->list("orders", sellerId)) {
    if (textField(o.value("customer", json::object()), "_id") != textField(customer, "_id"))
      continue;
    orders.push_back(o);
    bool paid = textField(o.value("payment", json::object()), "status") == "paid";
    // Money counts as spent once the payment status is "paid"; any other status, or no payment at
    // all, makes the order unpaid.
    if (paid) spent += o.value("total", 0.0);
    unpaid += paid ? 0 : 1;
    // Stamps of the form 2025-12-15T11:03:09.000Z sort as text in time order, so the larger string
    // is the later one.
    last = std::max(last, textField(o, "created_at"));
  }
  int count = static_cast<int>(orders.size());
  // The average is rounded to cents: 1000 spent over 3 orders is 333.333, which becomes 33333 and
  // then 333.33. A customer without orders gets 0 instead of a division by zero, and a null last
  // order date.
  json stats = {{"total_spent", spent},
                {"open_balance", 0},
                {"aov", count ? std::round(spent / count * 100) / 100 : 0},
                {"store_credit", json::object()},
                {"unpaid_count", unpaid},
                {"total_orders", count},
                {"last_order_at", last.empty() ? json() : json(last)}};
  return {{"customer", customer},
          {"stats", stats},
          {"orders", orders},
          {"last_order", orders.empty() ? json() : orders.back()},
          {"timeline", json::array()}};
}

// The handlers hold core and r by reference and run long after this function returns, so both must
// outlive the server. The seller id comes from the Principal that authed hands over, not from the
// request, which keeps each call within that seller's records.
void addResourceRoutes(httplib::Server& server, Core& core, const Resource& r) {
  const std::string base = api(r.path), one = api(r.path + "/" + kIdPattern);
  auto list = [&core, &r](const httplib::Request& req, httplib::Response& res,
                          const Principal& who) {
    sendJson(res,
             listAnswer(core, r, req, who.sellerId, core.store->list(r.collection, who.sellerId)));
  };
  server.Get(base, authed(core, list));
  if (r.collection == "products") server.Get(api("/products/me"), authed(core, list));

  server.Get(one, authed(core, [&core, &r](const auto& req, auto& res, const Principal& who) {
               auto record = core.store->get(r.collection, who.sellerId, req.matches[1]);
               if (!record) return sendError(res, 404, "Not found");
               if (r.collection == "customers")
                 return sendJson(res, customerPage(core, who.sellerId, *record));
               sendJson(res, single(r, *record));
             }));

  auto create = [&core, &r](const httplib::Request& req, httplib::Response& res,
                            const Principal& who) {
    // When the body cannot be read, the error answer has already been written, so the handler must
    // simply return.
    auto body = readJsonBody(req, res);
    if (!body) return;
    // A supplied id is kept if it is well formed, not in use and not that of a deleted record;
    // otherwise a new one replaces it without an error. The tombstone check stops a create from
    // bringing a deleted id back.
    std::string id = textField(*body, "_id");
    // A record made on a device keeps the id it was given there.
    if (!isRecordId(id) || core.store->get(r.collection, who.sellerId, id) ||
        core.store->isTombstone(r.collection, who.sellerId, id))
      id = newRecordId(core.now());
    (*body)["_id"] = id;
    // The body is moved away here, so the answer is built from the stored record, which also
    // carries the stamps and tidied fields.
    auto result = writeRecord(core, r.collection, who.sellerId, std::move(*body), false);
    if (!result.record) return sendError(res, 400, result.error, "invalid_record");
    sendJson(res, single(r, *result.record), 201);
  };
  server.Post(r.collection == "orders" ? api("/orders/seller") : base, authed(core, create));

  auto update = [&core, &r](const httplib::Request& req, httplib::Response& res,
                            const Principal& who) {
    auto body = readJsonBody(req, res);
    if (!body) return;
    // The id in the path replaces any id in the body, so the body cannot steer the write to
    // another record.
    std::string id = req.matches[1];
    if (!core.store->get(r.collection, who.sellerId, id)) return sendError(res, 404, "Not found");
    (*body)["_id"] = id;
    auto result = writeRecord(core, r.collection, who.sellerId, std::move(*body), true);
    if (!result.record) return sendError(res, 400, result.error, "invalid_record");
    sendJson(res, single(r, *result.record));
  };
  // Both verbs share one handler, so PUT merges as PATCH does and fields left out are kept.
  server.Put(one, authed(core, update));
  server.Patch(one, authed(core, update));

  server.Delete(one, authed(core, [&core, &r](const auto& req, auto& res, const Principal& who) {
                  std::string id = req.matches[1];
                  if (!core.store->get(r.collection, who.sellerId, id))
                    return sendError(res, 404, "Not found");
                  core.remove(r.collection, who.sellerId, id);
                  sendJson(res, {{"success", true}, {"_id", id}});
                }));
}

} // namespace

void registerCollectionRoutes(httplib::Server& server, Core& core) {
  // The loop variable must stay a reference: a copy would die with each turn and leave the
  // handlers dangling.
  for (const auto& r : resources())
    addResourceRoutes(server, core, r);

  server.Get(api("/sellers/me/notifications/unread-count"),
             authed(core, [&core](const auto&, auto& res, const Principal& who) {
               int unread = 0;
               for (const auto& n : core.store->list("notifications", who.sellerId))
                 unread += n.value("read", false) ? 0 : 1;
               sendJson(res, {{"unread_count", unread}});
             }));
}

} // namespace vx::sandbox
