/*
 * Draws the till's recent sales from the synced orders table and handles its controls. Each render
 * takes the day's summary and the unsynced count from all rows, then filters them and draws the
 * first `shown_` under day headings. Handlers change `filter_`, `search_` or `shown_` for a later
 * render to read; a new filter or search also sets `shown_` back to one page. Refreshing and the
 * detail sheet run as tasks spawned in `scope_`.
 */
#include "ui/screens/pos/orders_tab.h"

#include "ui/core/sync/sync_engine.h"
#include "ui/core/sync/sync_status.h"
#include "ui/core/sync/synced_table.h"
#include "ui/runtime/app.h"
#include "ui/screens/orders/order_text.h"
#include "ui/screens/pos/cart_money.h"
#include "ui/screens/pos/catalogue.h"
#include "ui/screens/pos/recent_sales.h"
#include "ui/screens/pos/sale_detail.h"
#include "ui/screens/sync/sync_components.h"

#include <map>

namespace vx::pos {

using namespace html;
using nlohmann::json;

namespace {

// An unknown or empty method also gets the cash icon.
std::string paymentIcon(const std::string& method) {
  if (method == "mpesa") return "phone-portrait-outline";
  if (method == "card") return "card-outline";
  return "cash-outline";
}

Node summaryCell(const std::string& label, const std::string& value) {
  return div(cls("column pos-summary-cell"), div(cls("muted text-xs"), label),
             div(cls("num bold"), value));
}

} // namespace

Node OrdersTab::render() {
  auto rows = sync::useSyncedTable("orders");
  const auto& status = sync::useSyncStatus();
  const money::EpochMillis now = ui::Loop::current()->clock().wallNow();

  // The summary ignores the filter and the search. Its count also guards the average ticket
  // further down, which shows "-" on a day without sales instead of dividing by zero.
  const SalesSummary today = summarizeDay(*rows, now);
  int unsynced = 0;
  for (const auto& r : *rows)
    if (orders::isOfflineNumber(*r)) ++unsynced;

  Node chips = div(cls("pos-chips row gap-xs"), role("group"), ariaLabel("Filter sales"));
  for (const auto& f : SALES_FILTERS) {
    std::string text = f.label;
    // The space parts the label from the count badge, which is appended to the chip as a separate
    // element below.
    if (std::string(f.key) == "unsynced" && unsynced > 0) text += " ";
    const bool on = filter_ == f.key;
    Node chip = button(cls(on ? "pos-chip chosen" : "pos-chip"),
                       attr("aria-pressed", on ? "true" : "false"), text,
                       onClick([this, key = std::string(f.key)] {
                         filter_ = key;
                         shown_ = kPageSize;
                       }));
    if (std::string(f.key) == "unsynced" && unsynced > 0)
      chip.append(span(cls("badge"), std::to_string(unsynced)));
    chips.append(std::move(chip));
  }

  const auto sales = recentSales(*rows, filter_, search_, now);
  // Counted over all filtered sales, not only the drawn ones: with 130 sales today and 100 rows
  // shown, the heading still says 130 sales.
  std::map<int, int> perDay;
  for (const auto& r : sales)
    if (auto at = orders::saleTime(*r)) ++perDay[orders::localDay(*at)];

  Node list = div(cls("pos-sales column"), ariaLabel("Recent sales"));
  // No row has been drawn yet. An undated sale uses day 0, so -1 lets even an undated first row
  // open its own heading.
  int currentDay = -1;
  const std::size_t count = std::min(shown_, sales.size());
  for (std::size_t i = 0; i < count; ++i) {
    const json& o = *sales[i];
    auto at = orders::saleTime(o);
    const int day = at ? orders::localDay(*at) : 0;
    // A heading is added when the day differs from the row before, so this relies on `recentSales`
    // keeping sales of one day next to each other. Otherwise a day's heading would appear twice.
    if (day != currentDay) {
      currentDay = day;
      list.append(div(cls("row between pos-sales-day"),
                      div(cls("bold"), at ? saleSectionTitle(*at, now) : std::string("Undated")),
                      div(cls("muted text-sm"), countText(perDay[day], " sale", " sales"))));
    }
    const std::string method = orders::paymentMethodOf(o);
    std::string meta = at ? money::formatTime(*at) : std::string();
    const std::string items = displayTextOf(o, "item_count");
    meta += " · " + items + (items == "1" ? " item" : " items");
    if (const std::string who = orders::saleCustomerName(o); !who.empty()) meta += " · " + who;
    // The eTIMS pill needs a status and a number that is not an offline one. Any status other than
    // "synced" shows as pending.
    const std::string etims = displayTextOf(o, "etims_sync_status");
    // The click handler copies this id and not `o`, which refers to a row held only for this
    // render.
    const std::string id = displayTextOf(o, "_id");
    list.append(button(
        cls("pos-sale-row row gap-sm align-center"), testId("sale-row"),
        iconNode(paymentIcon(method)),
        div(cls("column grow"),
            div(cls("row gap-xs align-center"),
                div(cls("bold truncate"), title(orders::orderNumberText(o)),
                    orders::orderNumberText(o)),
                when(orders::isOfflineNumber(o), div(span(cls("pill pill-warning"), "Syncing")))),
            div(cls("muted text-sm truncate"), title(meta), meta)),
        div(cls("column align-end shrink-0"), div(cls("num bold"), fmtMoney(orders::orderTotal(o))),
            when(!orders::isOfflineNumber(o) && !etims.empty(),
                 div(span(cls(etims == "synced" ? "pill pill-success" : "pill pill-info"),
                          etims == "synced" ? "eTIMS ✓" : "eTIMS pending")))),
        onClick([this, id] { scope_.spawn(openDetail(id)); })));
  }
  if (sales.size() > count) {
    // With 230 sales the button offers 100 more, then 30. A press still adds a full page, and the
    // `std::min` on `count` keeps the loop within the list.
    const std::size_t more = std::min(kPageSize, sales.size() - count);
    list.append(button(cls("btn btn-ghost btn-block"), "Load " + std::to_string(more) + " older",
                       onClick([this] { shown_ += kPageSize; })));
  }

  Node body = std::move(list);
  if (sales.empty()) {
    sync::SyncEmptyOptions empty;
    empty.query = search_;
    std::string filterLabel = "All";
    for (const auto& f : SALES_FILTERS)
      if (filter_ == f.key) filterLabel = f.label;
    // The search text decides the message before the filter does, so a search within "unsynced"
    // that finds nothing speaks of the search.
    empty.noResultsText = !search_.empty()   ? std::string("No orders match your search")
                          : filter_ != "all" ? "No orders in " + filterLabel
                                             : std::string("No sales yet");
    body = sync::SyncEmpty(empty);
  }

  // A sync started elsewhere also spins and disables the button, not only this tab's own refresh.
  const bool spinning = refreshing_ || status.syncing;
  return section(
      cls("pos-orders column gap-md"), ariaLabel("Recent sales"),
      div(cls("row between align-center"), h2(cls("pos-mode-title"), "Recent sales"),
          button(cls("btn btn-ghost btn-icon"), ariaLabel("Refresh"), disabled(spinning),
                 spinning ? span(cls("spinner spinner-sm")) : iconNode("refresh"), onClick([this] {
                   // Checked again at the press, since a click may arrive before the disabled
                   // button has been drawn.
                   if (!refreshing_) scope_.spawn(refresh());
                 }))),
      div(cls("row gap-md pos-summary"), summaryCell("Sales today", std::to_string(today.count)),
          summaryCell("Revenue", fmtMoney(today.revenue)),
          summaryCell("Avg ticket",
                      today.count > 0 ? fmtMoney(money::roundShillings(today.revenue / today.count))
                                      : std::string("-"))),
      std::move(chips),
      input(cls("input"), type("search"), placeholder("Search order # or customer"),
            ariaLabel("Search sales"), value(search_), onInput([this](const Event& e) {
              search_ = e.value;
              shown_ = kPageSize;
            })),
      sync::OfflineSalesBanner(), std::move(body));
}

ui::Task<void> OrdersTab::refresh() {
  refreshing_ = true;
  // The exception must be caught here so that `refreshing_` is reset below; if it stayed true, the
  // button would stay disabled and no later refresh could start.
  try {
    co_await sync::refreshNow();
  } catch (const std::exception&) {
    // The status pill and the empty state say what failed.
  }
  refreshing_ = false;
}

// The id is taken by value so that the coroutine owns it while it waits for the sheet to close.
// The sheet's answer is not used.
ui::Task<void> OrdersTab::openDetail(std::string orderId) {
  co_await ui::App::current().dialogs().open<bool>(std::make_unique<SaleDetail>(orderId));
}

} // namespace vx::pos
