/*
 * Searches fixed destinations locally and the shop's records through the API, and shows both as
 * one list. A keystroke goes through setQuery, which drops the earlier search and starts a delayed
 * one; each answer is turned into results and replaces its own group. rows() joins the groups in
 * display order, and the selection is an index into that order, so drawing, arrow keys and Enter
 * must all go through it. Picking a row closes the sheet with the row's target as its answer.
 */
#include "ui/screens/shell/command_palette.h"

#include "ui/core/api/api_response.h"
#include "ui/core/api/customers_api.h"
#include "ui/core/api/products_api.h"
#include "ui/core/api/sales_api.h"
#include "ui/core/money/money.h"
#include "ui/core/notifications/deep_link.h"
#include "ui/runtime/record_text.h"
#include "ui/runtime/route_table.h"
#include "ui/screens/shell/tools.h"

#include <algorithm>
#include <cctype>

namespace vx::shell {

using namespace html;
using nlohmann::json;

namespace {

// The separator appears only between two non-empty parts, so a product without a price shows just
// its status.
std::string joined(const std::string& a, const std::string& b) {
  if (a.empty()) return b;
  if (b.empty()) return a;
  return a + " · " + b;
}

// The parameters are not in the order of the struct's fields: keywords come last here but third
// there. Most are plain strings, so a swapped pair would still compile.
PaletteDestination place(std::string title, std::string subtitle, std::string target,
                         std::string icon, std::vector<std::string> keywords) {
  return {std::move(title), std::move(subtitle), std::move(keywords), std::move(target),
          std::move(icon)};
}

std::vector<PaletteDestination> buildDestinations() {
  // Keywords written here must be lower case, because filterDestinations lowers the query, title
  // and subtitle but compares keywords as they stand.
  std::vector<PaletteDestination> out = {
      place("Home", "Dashboard overview", "/(app)/(tabs)", "home-outline",
            {"home", "dashboard", "overview"}),
      place("Orders", "All orders", "/(app)/(tabs)/orders", "receipt-outline", {"orders", "sales"}),
      place("Draft orders", "Drafts", "/(app)/drafts", "document-outline", {"drafts", "draft"}),
      place("Abandoned checkouts", "Recover carts", "/(app)/abandoned-checkouts", "cart-outline",
            {"abandoned", "carts", "recover"}),
      place("Products", "Catalog", "/(app)/(tabs)/products", "pricetag-outline",
            {"products", "catalog", "items"}),
      place("Collections", "Group products", "/(app)/collections", "albums-outline",
            {"collections", "categories"}),
      place("Inventory", "Stock levels", "/(app)/inventory", "cube-outline",
            {"inventory", "stock", "levels"}),
      place("Customers", "Buyer directory", "/(app)/customers", "people-outline",
            {"customers", "buyers", "clients"}),
      place("Analytics", "Reports", "/(app)/analytics", "bar-chart-outline",
            {"analytics", "reports", "stats"}),
      place("Finances", "Direct settlement & transactions", "/(app)/(tabs)/finance", "card-outline",
            {"finance", "money", "payouts", "transactions"}),
      place("Expenses", "Business spending and receipts", "/(app)/finance/expenses",
            "wallet-outline", {"expenses", "spending"}),
      place("Accounts & statements", "Bank and M-Pesa statement imports and reconciliation",
            "/(app)/finance/accounts", "business-outline",
            {"accounts", "statements", "bank", "mpesa", "reconciliation"}),
      place("Record expense", "Record an already-made payment", "/(app)/finance/expenses/new",
            "add-circle-outline", {"expense", "record", "payment"}),
      place("Marketing", "Campaigns", "/(app)/marketing", "megaphone-outline",
            {"marketing", "campaigns"}),
      place("Discounts", "Promo codes", "/(app)/discounts", "ticket-outline",
            {"discounts", "promo", "codes"}),
      place("Online store", "Storefront", "/(app)/online-store/themes", "storefront-outline",
            {"online", "store", "storefront", "themes"}),
      place("Settings", "Store configuration", "/(app)/settings", "settings-outline",
            {"settings", "configuration", "preferences"}),
      place("Domains", "Custom domains", "/(app)/settings/domains", "globe-outline",
            {"domains", "domain", "website"}),
      place("Browse tools", "Order printer, barcode, exports…", "/(app)/tools", "grid-outline",
            {"tools", "apps"}),
  };
  // Tools are added after the fixed places, so they follow them in the unfiltered list. Their
  // keywords are lowered here to keep the rule above, and slug and category become keywords too.
  for (const auto& tool : TOOLS()) {
    std::vector<std::string> keywords{"tool", lowered(tool.slug), lowered(tool.category)};
    for (const auto& k : tool.keywords)
      keywords.push_back(lowered(k));
    out.push_back(place(tool.name, "Tool · " + firstSentence(tool.description), tool.href,
                        tool.icon, std::move(keywords)));
  }
  return out;
}

json searchFilters(const std::string& query) {
  return json{{"search", query}, {"limit", 5}};
}

// No search text is sent: a batch of orders is fetched and orderResults narrows it to the query.
// That is why the limit is 50 here and not 5.
json orderFilters() {
  return json{{"limit", 50}};
}

} // namespace

// Built on the first call and kept unchanged for the life of the program, so the pointers
// filterDestinations hands out stay valid.
const std::vector<PaletteDestination>& paletteDestinations() {
  static const std::vector<PaletteDestination> destinations = buildDestinations();
  return destinations;
}

// Spaces around the query and its case do not matter. "  SETTLEMENT " becomes "settlement" and
// finds Finances through its subtitle, "Direct settlement & transactions".
std::vector<const PaletteDestination*> filterDestinations(const std::string& query) {
  const std::string q = lowered(trimmed(query));
  std::vector<const PaletteDestination*> out;
  for (const auto& d : paletteDestinations()) {
    bool keep = q.empty() || lowered(d.title).find(q) != std::string::npos ||
                lowered(d.subtitle).find(q) != std::string::npos ||
                std::any_of(d.keywords.begin(), d.keywords.end(),
                            [&](const std::string& k) { return k.find(q) != std::string::npos; });
    if (keep) out.push_back(&d);
  }
  return out;
}

std::vector<PaletteResult> productResults(const json& body) {
  std::vector<PaletteResult> out;
  for (const auto& p : api::listFrom(body, "products")) {
    // The limit counts results kept, not records read, so a record skipped for want of an id does
    // not use up a place.
    if (out.size() == 5) break;
    const std::string id = displayTextOf(p, "_id");
    if (id.empty()) continue;
    std::string title = displayTextOf(p, "title");
    // The key is tested first because indexing a const json object with a missing key is
    // undefined.
    std::string price = p.contains("price") ? money::formatPrice(p["price"]) : std::string();
    out.push_back({title.empty() ? "Untitled product" : title,
                   joined(displayTextOf(p, "status"), price),
                   "/(app)/product/" + ui::percentEncode(id)});
  }
  return out;
}

// Both the customer's and the shipping name are searched, but only one is shown, the customer's
// first. An order can therefore be listed for a shipping name that its row does not display. An
// empty query would match each order; setQuery never searches with one.
std::vector<PaletteResult> orderResults(const json& body, const std::string& query) {
  const std::string q = lowered(trimmed(query));
  std::vector<PaletteResult> out;
  for (const auto& o : api::listFrom(body, "orders")) {
    if (out.size() == 5) break;
    const std::string id = displayTextOf(o, "_id");
    if (id.empty()) continue;
    const std::string number = displayTextOf(o, "order_number");
    std::string customer = fullName(o.value("customer", json()));
    if (customer.empty()) customer = displayTextOf(o, "customer_name");
    const json shipping = o.value("shipping_address", json());
    std::string shipName = displayTextOf(shipping, "full_name");
    if (shipName.empty()) shipName = fullName(shipping);
    // The number is compared in its displayed form, with one "#", so "1001" and "#1001" both find
    // order #1001.
    const bool hit = lowered(hashNumber(number)).find(q) != std::string::npos ||
                     (!customer.empty() && lowered(customer).find(q) != std::string::npos) ||
                     (!shipName.empty() && lowered(shipName).find(q) != std::string::npos);
    if (!hit) continue;
    out.push_back({hashNumber(number),
                   joined(customer.empty() ? shipName : customer, displayTextOf(o, "status")),
                   notifications::orderRoute(id)});
  }
  return out;
}

std::vector<PaletteResult> customerResults(const json& body) {
  std::vector<PaletteResult> out;
  for (const auto& c : api::listFrom(body, "customers", "buyers")) {
    if (out.size() == 5) break;
    const std::string id = displayTextOf(c, "_id");
    if (id.empty()) continue;
    std::string name = fullName(c);
    const std::string email = displayTextOf(c, "email");
    // A customer without a name is titled by the email, and one with neither by "Customer", so the
    // title is never empty.
    if (name.empty()) name = email.empty() ? "Customer" : email;
    out.push_back({name, email, "/(app)/customers/" + ui::percentEncode(id)});
  }
  return out;
}

// Each section's rows must stay together, since render starts a new group whenever the section
// name changes. The list is built anew on each call, so an index is only good for the rows as they
// are at that moment.
std::vector<CommandPalette::Row> CommandPalette::rows() const {
  std::vector<Row> out;
  for (const auto* d : filterDestinations(query_))
    out.push_back({"Jump to", d->title, d->subtitle, d->target, d->icon});
  auto add = [&](const char* section, const std::vector<PaletteResult>& results, const char* icon) {
    for (const auto& r : results)
      out.push_back({section, r.title, r.detail, r.target, icon});
  };
  add("Products", products_, "pricetag-outline");
  add("Orders", orders_, "receipt-outline");
  add("Customers", customers_, "person-outline");
  return out;
}

// The selection returns to the first row because the old index would point into a different list.
// The count is reset together with the cancel, so searches for the old text no longer hold up the
// spinner. Under two characters the old results are dropped at once; from two on they stay listed
// until each new answer replaces its group.
void CommandPalette::setQuery(std::string query) {
  query_ = std::move(query);
  selected_ = 0;
  search_.cancel();
  running_ = 0;
  const std::string q = trimmed(query_);
  if (q.size() < 2) {
    products_.clear();
    orders_.clear();
    customers_.clear();
    return;
  }
  search_.start(searchAfterPause(q));
}

// The query is taken by value, here and in the searches, because a coroutine runs on after its
// caller has returned and a reference could dangle.
ui::Task<void> CommandPalette::searchAfterPause(std::string query) {
  co_await ui::delay(kPaletteDebounceMs);
  // Set before the searches start, so that one finishing at once has a count to lower. It must
  // equal the number of joins below: each search calls finished() once, and with a larger number
  // the spinner would never stop.
  running_ = 3;
  search_.join(searchProducts(query));
  search_.join(searchOrders(query));
  search_.join(searchCustomers(query));
}

// The guard keeps the count from going below zero, which the tests for a running search rely on.
void CommandPalette::finished() {
  if (running_ > 0) --running_;
}

ui::Task<void> CommandPalette::searchProducts(std::string query) {
  // A failing search only empties its own group.
  api::Response r = co_await api::productAPI::listMine(searchFilters(query));
  std::vector<PaletteResult> found = r ? productResults(r->data) : std::vector<PaletteResult>();
  products_ = std::move(found);
  finished();
}

ui::Task<void> CommandPalette::searchOrders(std::string query) {
  api::Response r = co_await api::orderAPI::list(orderFilters());
  std::vector<PaletteResult> found =
      r ? orderResults(r->data, query) : std::vector<PaletteResult>();
  orders_ = std::move(found);
  finished();
}

ui::Task<void> CommandPalette::searchCustomers(std::string query) {
  api::Response r = co_await api::customerAPI::list(searchFilters(query));
  std::vector<PaletteResult> found = r ? customerResults(r->data) : std::vector<PaletteResult>();
  customers_ = std::move(found);
  finished();
}

// The selection stops at both ends and does not wrap: with 2 rows, a step down from index 1 is
// clamped from 2 back to 1. The empty list is handled first because std::clamp needs its lower
// bound not to exceed the upper, and count - 1 would be -1.
void CommandPalette::move(int step) {
  const int count = static_cast<int>(rows().size());
  if (count == 0) {
    selected_ = 0;
    return;
  }
  selected_ = std::clamp(selected_ + step, 0, count - 1);
}

void CommandPalette::choose(const std::string& target) {
  close(target);
}

Node CommandPalette::render() {
  const auto all = rows();
  // Answers may shorten the list while selected_ keeps its old value, so the index is capped for
  // drawing: 7 with 3 rows marks row 2. With no rows, -1 matches nothing.
  const int selected = all.empty() ? -1 : std::min(selected_, static_cast<int>(all.size()) - 1);
  Node list = div(cls("palette-list"), id("palette-list"), role("listbox"), ariaLabel("Results"));
  std::string section;
  Node group;
  // Moves the finished group into the list. It runs at each change of section and once more after
  // the loop, without which the last group would be lost; before the first section there is
  // nothing to add.
  auto flush = [&] {
    if (!section.empty()) list.append(std::move(group));
  };
  for (std::size_t i = 0; i < all.size(); ++i) {
    const Row& r = all[i];
    if (r.section != section) {
      flush();
      section = r.section;
      group = div(cls("palette-section"), role("group"), ariaLabel(section),
                  div(cls("palette-section-title"), section));
    }
    const bool on = static_cast<int>(i) == selected;
    group.append(button(
        cls(on ? "palette-row palette-row-selected" : "palette-row"), role("option"),
        attr("aria-selected", on ? "true" : "false"), id("palette-row-" + std::to_string(i)),
        span(cls("palette-row-icon"), iconNode(r.icon)),
        span(cls("column grow"), span(cls("palette-row-title truncate"), title(r.title), r.title),
             when(!r.detail.empty(),
                  span(cls("palette-row-detail truncate"), title(r.detail), r.detail))),
        onClick([this, target = r.target] { choose(target); })));
  }
  flush();
  const std::string q = trimmed(query_);
  // Held back while a search is running, so the message does not appear before the answers are in.
  if (all.empty() && q.size() >= 2 && running_ == 0) {
    list.append(p(cls("palette-empty"), "Nothing matches “" + q + "”"));
  }
  return div(cls("palette"), role("dialog"), attr("aria-modal", "true"),
             ariaLabel("Command palette"), hotkeys("Mod+K"),
             onHotkey([this](const Event&) { close(); }),
             div(cls("palette-search"), iconNode("search-outline"),
                 input(id("palette-input"), cls("palette-input"), type("text"),
                       placeholder("Search or jump to…"), ariaLabel("Search or jump to"),
                       autocomplete("off"), value(query_), blockKeys("ArrowUp ArrowDown Enter"),
                       attr("aria-controls", "palette-list"),
                       onInput([this](const Event& e) { setQuery(e.value); }),
                       onKeyDown([this](const Event& e) {
                         if (e.key == "ArrowDown") {
                           move(1);
                         } else if (e.key == "ArrowUp") {
                           move(-1);
                         } else if (e.key == "Enter") {
                           const auto current = rows();
                           if (!current.empty()) {
                             // The same cap as in render, so Enter opens the row that is shown as
                             // selected.
                             int at = std::min(selected_, static_cast<int>(current.size()) - 1);
                             choose(current[static_cast<std::size_t>(at)].target);
                           }
                         } else if (e.key == "Escape") {
                           close();
                         }
                       })),
                 when(running_ > 0,
                      span(cls("spinner spinner-sm"), role("status"), ariaLabel("Searching"))),
                 span(cls("kbd"), "Esc")),
             std::move(list));
}

} // namespace vx::shell
