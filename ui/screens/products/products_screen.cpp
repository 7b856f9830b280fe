/*
 * Shows the product catalogue as a searchable, sortable list, loaded page by page from the backend
 * or, when that fails, from the local table store. A load puts the products in rows_ and then
 * builds an index and metrics from them in loaded_, on a worker when there are many. The list, its
 * header and the export read the index through visible(), so a change to rows_ shows only after a
 * reindex. Loads that start the list over go through startLoad, while further pages and rebuilds
 * join the running one. Changes in the local table come in through tableChanged.
 */
#include "ui/screens/products/products_screen.h"

#include "ui/core/api/api.h"
#include "ui/core/money/intl.h"
#include "ui/core/sync/cached_queries.h"
#include "ui/core/sync/sync_time.h"
#include "ui/runtime/app.h"
#include "ui/runtime/windowed_list.h"
#include "ui/runtime/worker_pool.h"
#include "ui/screens/products/import_dialog.h"
#include "ui/screens/products/product_csv.h"
#include "ui/screens/products/product_text.h"
#include "ui/screens/products/product_widgets.h"
#include "ui/screens/shell/responsive.h"

#include <algorithm>
#include <charconv>

namespace vx::products {

using namespace html;
using nlohmann::json;

namespace {

// The key under which the windowed list's position is kept. resetScroll repeats the name inside
// its selector, so both must change together.
constexpr const char* kListKey = "products";
// The windowed list is given one fixed height for all rows: this one for table rows, the next for
// cards on narrow screens.
constexpr int kRowHeight = 60;
constexpr int kCardHeight = 92;

// A missing or non-numeric price counts as 0 and a missing currency as KES. If the formatter gives
// nothing, the plain number is used: 12.5 becomes "KES 12.500000".
std::string priceOf(const json& p) {
  double price = p.value("price", json()).is_number() ? p["price"].get<double>() : 0.0;
  std::string currency = textOf(p, "currency");
  if (currency.empty()) currency = "KES";
  return money::formatCurrency(price, currency, 0, 2)
      .value_or(currency + " " + std::to_string(price));
}

// The widths for gridTemplate. SKU, category and vendor have no entry of their own and share the
// flexible default.
std::string columnWidth(const std::string& key) {
  if (key == "product") return "minmax(220px, 2.4fr)";
  if (key == "status") return "110px";
  if (key == "inventory") return "130px";
  if (key == "price") return "120px";
  return "minmax(100px, 1fr)";
}

// A column without a sort key gets a plain heading instead of a sort button.
std::optional<SortKey> sortOfColumn(const std::string& key) {
  if (key == "product") return SortKey::Title;
  if (key == "inventory") return SortKey::Inventory;
  if (key == "price") return SortKey::Price;
  return std::nullopt;
}

// The loaded rows with their index and metrics; a plain function so that it can run on a worker.
using Built = std::pair<std::shared_ptr<const ProductIndex>, ProductMetrics>;
// Works from its arguments alone, without touching the screen. The metrics are taken first,
// because the rows are then moved into the index. The name lookup prefers the subcategory, as
// categoryNameOf does; if the two differed, a search would match a name other than the one
// displayed.
Built indexRows(std::vector<Row> rows, const CategoryTree& tree) {
  ProductMetrics metrics = metricsOf(rows);
  auto name = [&tree](const json& p) {
    std::string id = textOf(p, "sub_category_id");
    if (id.empty()) id = textOf(p, "category_id");
    return tree.nameOf(id);
  };
  return {std::make_shared<const ProductIndex>(std::move(rows), name), metrics};
}

} // namespace

// The keys tie a column to columnWidth, sortOfColumn and cell, and the vector's order is the order
// on screen. The last value is the initial visibility, so SKU starts hidden.
std::vector<ProductColumn> defaultColumns() {
  return {{"product", "Product", true},     {"status", "Status", true},
          {"inventory", "Inventory", true}, {"sku", "SKU", false},
          {"price", "Price", true},         {"category", "Category", true},
          {"vendor", "Vendor", true}};
}

ProductsScreen::ProductsScreen() {
  auto& table = sync::getTableStore("products");
  table.hydrate();
  // The baseline that the first tableChanged compares with.
  tableSnapshot_ = table.getSnapshot();
  // The weak reference makes a notification that arrives after the screen is gone do nothing.
  tableChanges_ = table.subscribe([self = weakRef(this)] {
    if (auto* screen = self.get()) screen->tableChanged();
  });
  startLoad(loadFirst());
  spawn(loadCategories());
}

ProductsScreen::~ProductsScreen() = default;

// The first showing is skipped because the constructor has already started a load. Later ones
// reload only if the table's version moved: 7 at the load and 9 now means two changes to catch up
// with. A list from the cache needs no check, since tableChanged reloads it.
void ProductsScreen::onShow() {
  // Back from an editor or the add screen: what changed in the catalogue meanwhile shows.
  if (shownOnce_ && !fromCache_ &&
      sync::getTableStore("products").getSnapshot()->version != tableVersionAtLoad_)
    startLoad(loadFirst());
  shownOnce_ = true;
}

// The subcategory is the more exact name, so the category is used only when there is none.
std::string ProductsScreen::categoryNameOf(const json& product) const {
  std::string id = textOf(product, "sub_category_id");
  if (id.empty()) id = textOf(product, "category_id");
  return categories_.nameOf(id);
}

// ---- Loading

ui::Task<void> ProductsScreen::loadCategories() {
  api::Response r = co_await api::categoryAPI::list();
  if (!r) co_return; // the category column stays empty
  categories_ = CategoryTree::fromAnswer(r->data);
  // Category names are part of the search text.
  if (!rows_.empty()) load_.join(reindex(rows_));
}

// For loads that replace the list. loadMore resets its flag only once its request returns, so a
// dropped one would leave it set and block every later page.
void ProductsScreen::startLoad(ui::Task<void> load) {
  loadingMore_ = false; // a page asked for by the load before is not coming
  load_.start(std::move(load));
}

ui::Task<void> ProductsScreen::loadFirst() {
  loadingFirst_ = true;
  // The version is noted before the request, so a change made while the answer is under way still
  // counts as new in onShow.
  tableVersionAtLoad_ = sync::getTableStore("products").getSnapshot()->version;
  json filters = {{"page", 1}, {"limit", kPageSize}};
  // "all" is the screen's own word for no filter and is not sent.
  if (filter_ != "all") filters["status"] = filter_;
  api::Response r = co_await api::productAPI::listMine(filters);
  // A failed request falls back to the local table, which sets the loading flags itself.
  if (!r) {
    co_await reloadFromCache();
    co_return;
  }
  json body = std::move(r->data);
  std::vector<Row> rows;
  for (auto& p : api::listFrom(body, "products"))
    rows.push_back(std::make_shared<const json>(std::move(p)));
  // The object check comes first because value() throws on other JSON types. Without a numeric
  // total, the rows received count as everything, and loadMore then stops.
  total_ = body.is_object() && body.value("total", json()).is_number()
               ? body["total"].get<int>()
               : static_cast<int>(rows.size());
  page_ = 1;
  fromCache_ = false;
  failed_ = false;
  loadingFirst_ = false;
  rows_ = rows;
  // The loaded rows can supply the status counts only if they are the whole catalogue: 30 rows of
  // 30 without a filter will do, 30 of 90 will not. The old counts are dropped either way.
  bool whole = filter_ == "all" && static_cast<int>(rows.size()) >= total_;
  statusCounts_.reset();
  // Joined rather than awaited, so the index does not wait for the three count requests.
  if (!whole) load_.join(loadStatusCounts());
  co_await reindex(std::move(rows));
}

namespace {

// The backend's total of products with that status; nothing when it cannot be had.
ui::Task<std::optional<std::size_t>> statusTotal(std::string status) {
  // Only the total is wanted, so the page is kept to a single product.
  json filters = {{"page", 1}, {"limit", 1}, {"status", status}};
  api::Response r = co_await api::productAPI::listMine(filters);
  if (!r) co_return std::nullopt;
  const json& body = r->data;
  if (!body.is_object() || !body.value("total", json()).is_number_integer()) co_return std::nullopt;
  // Clamped before the cast, since a negative total would turn into a huge unsigned number.
  co_return static_cast<std::size_t>(std::max<std::int64_t>(0, body["total"].get<std::int64_t>()));
}

} // namespace

// A count that cannot be had leaves the loaded rows' counts.
ui::Task<void> ProductsScreen::loadStatusCounts() {
  // The three totals are fetched one after another and used only together, so the metrics never
  // mix backend totals with counts of the loaded rows.
  std::optional<std::size_t> active = co_await statusTotal("active");
  std::optional<std::size_t> draft = co_await statusTotal("draft");
  std::optional<std::size_t> archived = co_await statusTotal("archived");
  if (!active || !draft || !archived) co_return;
  ProductMetrics counts;
  counts.active = *active;
  counts.draft = *draft;
  counts.archived = *archived;
  statusCounts_ = counts;
}

// The backend cannot be reached: the local table, of the chosen status, newest first. A large
// table is read, sorted and indexed on the worker pool from its (immutable) snapshot.
ui::Task<void> ProductsScreen::reloadFromCache() {
  auto& table = sync::getTableStore("products");
  table.hydrate();
  tableSnapshot_ = table.getSnapshot();
  // The jobs hold this pointer, so both read the same data even if tableSnapshot_ moves on while
  // they run.
  sync::SnapshotPtr snapshot = tableSnapshot_;
  std::pair<std::vector<Row>, Built> loaded;
  ProductMetrics wholeTable;
  indexing_ = true;
  if (snapshot->rows.size() > kOffThreadRows) {
    // The filter and the category tree are captured by value, because the worker must not read
    // fields that the screen may change meanwhile.
    std::function<std::pair<std::vector<Row>, Built>()> job = [snapshot, status = filter_,
                                                               tree = categories_] {
      std::vector<Row> rows = sync::cachedProducts(*snapshot, status);
      return std::make_pair(rows, indexRows(rows, tree));
    };
    loaded = co_await ui::runOffThread(ui::App::current().loop(), ui::use<ui::WorkerPool>(),
                                       std::move(job));
    // Rows of one status say nothing about the others, so the status counts need a second pass
    // over the whole table. Under "all" the loaded metrics already hold them.
    if (filter_ != "all") {
      std::function<ProductMetrics()> count = [snapshot] {
        return metricsOf(sync::cachedProducts(*snapshot, "all"));
      };
      wholeTable = co_await ui::runOffThread(ui::App::current().loop(), ui::use<ui::WorkerPool>(),
                                             std::move(count));
    }
  } else {
    std::vector<Row> rows = sync::cachedProducts(*snapshot, filter_);
    loaded = std::make_pair(rows, indexRows(rows, categories_));
    if (filter_ != "all") wholeTable = metricsOf(sync::cachedProducts(*snapshot, "all"));
  }
  // From here on nothing suspends, so the rows, the index and the counts change together and a
  // render cannot see half of them.
  indexing_ = false;
  loadingFirst_ = false;
  fromCache_ = true;
  page_ = 0;
  // The cache is read in one go, so the total equals the rows and there is no further page.
  total_ = static_cast<int>(loaded.first.size());
  // Reported as a failure only if the cache has no row for this filter either; otherwise the saved
  // rows show under the offline banner.
  failed_ = loaded.first.empty();
  rows_ = std::move(loaded.first);
  loaded_.index = std::move(loaded.second.first);
  loaded_.metrics = loaded.second.second;
  statusCounts_ = filter_ == "all" ? loaded_.metrics : wholeTable;
}

// Rebuilds the index and metrics from the given rows. The previous index stays in place until the
// new one is ready, so the list remains usable during the work.
ui::Task<void> ProductsScreen::reindex(std::vector<Row> rows) {
  indexing_ = true;
  Built built;
  if (rows.size() > kOffThreadRows) {
    // The worker gets its own tree, as categories_ may be replaced while it runs.
    CategoryTree tree = categories_;
    std::function<Built()> job = [rows = std::move(rows), tree = std::move(tree)]() mutable {
      return indexRows(std::move(rows), tree);
    };
    built = co_await ui::runOffThread(ui::App::current().loop(), ui::use<ui::WorkerPool>(),
                                      std::move(job));
  } else {
    built = indexRows(std::move(rows), categories_);
  }
  indexing_ = false;
  loaded_.index = std::move(built.first);
  loaded_.metrics = built.second;
}

ui::Task<void> ProductsScreen::loadMore() {
  // The list can ask again while a page is on its way, hence the flag. Cached rows have no pages,
  // and 120 rows of 120 leave nothing to fetch.
  if (loadingMore_ || loadingFirst_ || fromCache_ || static_cast<int>(rows_.size()) >= total_)
    co_return;
  loadingMore_ = true;
  json filters = {{"page", page_ + 1}, {"limit", kPageSize}};
  if (filter_ != "all") filters["status"] = filter_;
  std::vector<Row> more;
  api::Response r = co_await api::productAPI::listMine(filters);
  // The outcome is kept so that the loading flag is reset before both exits. page_ advances only
  // on success, so a retry asks for the same page.
  const bool ok = r.ok(); // on failure the rows shown stay; scrolling again retries
  if (ok) {
    for (auto& p : api::listFrom(r->data, "products"))
      more.push_back(std::make_shared<const json>(std::move(p)));
  }
  loadingMore_ = false;
  if (!ok) co_return;
  ++page_;
  // A page that brings nothing new ends the paging (the total was out of date).
  if (more.empty()) total_ = static_cast<int>(rows_.size());
  // Pages can shift when the catalogue changes between two requests, and a product already listed
  // may come again. It is skipped by id; listing it twice would also make one checkbox select two
  // rows.
  for (auto& row : more) {
    std::string id = recordId(*row);
    if (std::none_of(rows_.begin(), rows_.end(), [&](const Row& r) { return recordId(*r) == id; }))
      rows_.push_back(std::move(row));
  }
  // The new rows appear once this is done, because the list is drawn from the index.
  co_await reindex(rows_);
}

// A product was saved, deleted or pulled: the loaded rows follow the local table.
void ProductsScreen::tableChanged() {
  auto next = sync::getTableStore("products").getSnapshot();
  // The new snapshot becomes the baseline for the next change, while the old one tells which
  // records differ.
  auto previous = std::exchange(tableSnapshot_, next);
  // A cached list is the table itself, so it is read again instead of being patched.
  if (fromCache_) {
    startLoad(reloadFromCache());
    return;
  }
  if (!previous) return;
  bool changed = false;
  std::vector<Row> rows;
  rows.reserve(rows_.size());
  for (const auto& row : rows_) {
    std::string id = recordId(*row);
    Row before = previous->rows.find(id), now = next->rows.find(id);
    // A deletion needs the record in the old snapshot. A row that came from the backend and was
    // never in the local table is missing from both and stays.
    if (before && !now) {
      changed = true; // deleted
      selected_.erase(id);
      // Keeps the paging in step: 50 of 120 becomes 49 of 119.
      --total_;
      continue;
    }
    // The pointers are compared, not the contents. The time check keeps an older local copy from
    // replacing a newer row from the backend; on equal times the local one wins. The times are
    // compared as text, which needs both in the same sortable format.
    if (now && now != before && textOf(*now, "updated_at") >= textOf(*row, "updated_at")) {
      rows.push_back(now);
      changed = true;
      continue;
    }
    rows.push_back(row);
  }
  // Changes to products outside the loaded rows end here without the cost of a new index.
  if (!changed) return;
  rows_ = rows;
  load_.join(reindex(std::move(rows)));
}

// Choosing the current filter again does nothing. The selection is cleared because its rows may
// not be in the new list; the old rows stay on screen until the answer arrives.
void ProductsScreen::setFilter(std::string filter) {
  if (filter == filter_) return;
  filter_ = std::move(filter);
  selected_.clear();
  resetScroll();
  startLoad(loadFirst());
}

// The same key flips the direction and a new key starts descending: Price gives descending, Price
// again ascending, then Title descending.
void ProductsScreen::sortBy(SortKey key) {
  if (sort_ == key) {
    descending_ = !descending_;
  } else {
    sort_ = key;
    descending_ = true;
  }
}

// Two steps: forget the position kept for the list, and move the element on the page to the top.
void ProductsScreen::resetScroll() {
  ui::use<ui::WindowedListPositions>().byKey[kListKey] = {};
  ui::App::current().effects().scrollTo("[data-vlist=\"products\"]", 0);
}

// Gives row numbers within loaded_.index, not within rows_. The result is kept in selection_ and
// computed again only if the index, the search, the sort key or the direction differs, so repeated
// calls in one render are cheap. The reference shows new contents after such a change, so it
// should not be held across one.
const std::vector<std::uint32_t>& ProductsScreen::visible() const {
  static const std::vector<std::uint32_t> none;
  if (!loaded_.index) return none;
  Selection& s = selection_;
  // The index is recognised by its address: a reindex creates a new object, which makes the kept
  // rows stale.
  if (s.index != loaded_.index.get() || s.search != search_ || s.sort != sort_ ||
      s.descending != descending_) {
    s.index = loaded_.index.get();
    s.search = search_;
    s.sort = sort_;
    s.descending = descending_;
    s.rows = loaded_.index->select(search_, sort_, descending_);
  }
  return s.rows;
}

// ---- Export and import

std::vector<const json*> ProductsScreen::exportRows() const {
  // With nothing selected the export follows the list, including the search. The pointers lead
  // into the index and are good only as long as it lives, which is why exportCsv copies the
  // products before it waits.
  std::vector<const json*> out;
  if (!loaded_.index) return out;
  if (selected_.empty()) {
    for (std::uint32_t i : visible())
      out.push_back(loaded_.index->row(i).get());
    return out;
  }
  // The selection as chosen: rows the search hides now were still chosen, in the list's order.
  for (std::uint32_t i : loaded_.index->select("", sort_, descending_)) {
    const json& p = *loaded_.index->row(i);
    if (selected_.count(recordId(p))) out.push_back(&p);
  }
  return out;
}

ui::Task<void> ProductsScreen::exportCsv() {
  exportOpen_ = false;
  // Copies: the rows may change while the save dialog is open.
  std::vector<json> rows;
  for (const json* p : exportRows())
    rows.push_back(*p);
  if (rows.empty()) co_return;
  // Filled only after rows is complete, because a growing vector moves its elements and would
  // break the pointers.
  std::vector<const json*> pointers;
  for (const auto& p : rows)
    pointers.push_back(&p);
  std::string csv = productsCsv(pointers, [this](const json& p) { return categoryNameOf(p); });
  std::string name = exportFileName(sync::wallNowMs());
  ui::SaveOutcome outcome =
      co_await ui::App::current().effects().saveFile(std::move(name), kCsvMime, std::move(csv));
  // Only a failure is reported; other outcomes end quietly.
  if (outcome == ui::SaveOutcome::Failed) notice_ = "The export could not be saved.";
}

ui::Task<void> ProductsScreen::openImport() {
  auto answer = co_await ui::App::current().dialogs().open<bool>(std::make_unique<ImportDialog>());
  // Closing the dialog without an answer and answering false both end here.
  if (!answer || !*answer) co_return;
  co_await ui::delay(100);
  ui::App::current().router().push("/(app)/product/import");
}

// ---- Rendering

std::string ProductsScreen::gridTemplate() const {
  // The first track is for the checkbox cell, which is not part of columns_. The header and the
  // rows both use this string, so their cells line up; with the default columns it has seven
  // tracks, six of them for visible columns.
  std::string t = "44px";
  for (const auto& c : columns_) {
    if (c.visible) t += " " + columnWidth(c.key);
  }
  return "grid-template-columns:" + t;
}

Node ProductsScreen::metricsRow() {
  auto metric = [](const std::string& label, std::size_t n, const std::string& tone = "") {
    return div(
        cls("card pf-metric column gap-2xs"), role("group"), ariaLabel(label),
        span(cls("muted text-sm"), label), " ",
        span(cls("pf-metric-value num " + tone), money::formatNumber(static_cast<double>(n))));
  };
  const ProductMetrics& m = loaded_.metrics;
  // The status figures prefer the separate counts and fall back to the loaded rows. "Out of stock"
  // is taken from the loaded rows in both cases.
  const ProductMetrics& statuses = statusCounts_ ? *statusCounts_ : m;
  return div(cls("pf-metrics"),
             metric("Total products", static_cast<std::size_t>(std::max(total_, 0))),
             metric("Active", statuses.active), metric("Draft", statuses.draft),
             metric("Archived", statuses.archived),
             metric("Out of stock", m.outOfStock, m.outOfStock > 0 ? "text-error" : ""));
}

Node ProductsScreen::columnsPanel() {
  if (!columnsOpen_) return nothing();
  Node list = ul(cls("pf-columns-list column"), attr("data-reorder", "columns"),
                 ariaLabel("Columns"), onChange([this](const Event& e) {
                   std::string_view v = e.value;
                   // A reorder arrives as "move:FROM:TO" through the hidden input below. Values
                   // without the prefix are ignored.
                   if (v.rfind("move:", 0) != 0) return;
                   v.remove_prefix(5);
                   auto colon = v.find(':');
                   if (colon == std::string_view::npos) return;
                   auto from = indexFrom(v.substr(0, colon)), to = indexFrom(v.substr(colon + 1));
                   // Both positions must be complete numbers within the list, so "move:1:" or
                   // "move:0:99" changes nothing.
                   if (!from || !to || *from >= columns_.size() || *to >= columns_.size()) return;
                   ProductColumn moved = columns_[*from];
                   columns_.erase(columns_.begin() + static_cast<long>(*from));
                   // TO is the position after the removal: "move:0:2" on product, status,
                   // inventory gives status, inventory, product. As TO was below the old size, it
                   // is at most the end of the shortened list.
                   columns_.insert(columns_.begin() + static_cast<long>(*to), std::move(moved));
                 }),
                 input(type("hidden"), attr("data-reorder-input", ""), value("")));
  for (std::size_t i = 0; i < columns_.size(); ++i) {
    const ProductColumn& c = columns_[i];
    list.append(li(cls("pf-columns-item row gap-sm"), attr("data-reorder-item", std::to_string(i)),
                   attr("draggable", "true"),
                   iconNode("reorder-three-outline", "subtle pf-drag-handle"),
                   label(cls("checkbox row gap-sm grow"),
                         input(type("checkbox"), checked(c.visible), ariaLabel(c.label),
                               onChange([this, key = c.key](const Event& e) {
                                 // Looked up by key, because the position may have changed through
                                 // a reorder since the panel was built.
                                 for (auto& col : columns_) {
                                   if (col.key == key) col.visible = e.checked;
                                 }
                               })),
                         span(c.label))));
  }
  return div(cls("pf-popover pf-columns-panel column gap-sm"), role("dialog"),
             ariaLabel("Columns panel"), attr("data-stop-click", ""),
             div(cls("row between"), span(cls("semibold"), "Columns"),
                 button(cls("btn btn-ghost btn-sm btn-icon"), ariaLabel("Close columns panel"),
                        iconNode("close"), onClick([this] { columnsOpen_ = false; }))),
             p(cls("hint"), "Drag to reorder."), std::move(list),
             button(cls("btn btn-secondary btn-sm"), std::string("Sort by: ") + sortKeyLabel(sort_),
                    onClick([this] {
                      // Steps to the next sort key, always starting descending. The card layout
                      // has no column headings, so there this button is the way to change the
                      // sort.
                      sort_ = nextSortKey(sort_);
                      descending_ = true;
                    })));
}

Node ProductsScreen::toolbar() {
  // The keys are the values compared with filter_ and, apart from "all", sent to the backend as
  // the status.
  static const std::pair<const char*, const char*> kFilters[] = {
      {"all", "All"}, {"active", "Active"}, {"draft", "Draft"}, {"archived", "Archived"}};
  Node tabs = div(cls("pf-filters row gap-xs"), role("tablist"), ariaLabel("Status"));
  for (const auto& [key, label] : kFilters) {
    bool on = filter_ == key;
    tabs.append(button(cls(std::string("pf-filter") + (on ? " is-active" : "")), role("tab"),
                       attr("aria-selected", on ? "true" : "false"), label,
                       onClick([this, k = std::string(key)] { setFilter(k); })));
  }
  return div(
      cls("pf-toolbar row gap-md between wrap"), std::move(tabs),
      div(cls("row gap-sm grow pf-toolbar-right"),
          div(cls("pf-search row gap-xs grow"), iconNode("search-outline", "subtle"),
              input(cls("input"), type("search"), placeholder("Search products"),
                    ariaLabel("Search products"), value(search_), onInput([this](const Event& e) {
                      // The search narrows the loaded rows and sends no request; visible() notices
                      // the new text at the next render. The list returns to the top because the
                      // old position may lie beyond the shorter result.
                      search_ = e.value;
                      resetScroll();
                    }))),
          div(cls("pf-menu-anchor"),
              button(cls("btn btn-secondary"),
                     attr("aria-expanded", columnsOpen_ ? "true" : "false"),
                     iconNode("options-outline"), "Columns",
                     onClick([this] { columnsOpen_ = !columnsOpen_; })),
              columnsPanel()),
          button(cls("btn btn-ghost btn-icon"), ariaLabel("Refresh"), iconNode("refresh"),
                 onClick([this] { startLoad(loadFirst()); }))));
}

Node ProductsScreen::tableHeader(const std::vector<std::uint32_t>& rows) {
  // The empty check is needed since all_of is true for an empty range and would tick the box above
  // no rows.
  bool all = !rows.empty() && std::all_of(rows.begin(), rows.end(), [&](std::uint32_t i) {
    return selected_.count(recordId(*loaded_.index->row(i))) > 0;
  });
  Node head = div(cls("pf-row pf-head"), role("row"), style(gridTemplate()),
                  div(cls("pf-cell pf-check"), role("columnheader"),
                      input(type("checkbox"), ariaLabel("Select all"), checked(all),
                            onChange([this](const Event& e) {
                              // Unticking drops the whole selection, including rows that the
                              // search hides now. Ticking adds the visible rows to what was
                              // already chosen.
                              if (!e.checked) {
                                selected_.clear();
                                return;
                              }
                              // Asks for the visible rows at the time of the click instead of
                              // using those from the render.
                              for (std::uint32_t i : visible())
                                selected_.insert(recordId(*loaded_.index->row(i)));
                            }))));
  for (const auto& c : columns_) {
    if (!c.visible) continue;
    auto key = sortOfColumn(c.key);
    if (!key) {
      head.append(div(cls("pf-cell"), role("columnheader"), c.label));
      continue;
    }
    bool current = *key == sort_;
    head.append(
        div(cls("pf-cell"), role("columnheader"),
            attr("aria-sort", current ? (descending_ ? "descending" : "ascending") : "none"),
            button(cls("pf-sort row gap-2xs"), ariaLabel("Sort by " + c.label), c.label,
                   when(current, iconNode(descending_ ? "arrow-down" : "arrow-up", "icon-sm")),
                   onClick([this, k = *key] { sortBy(k); }))));
  }
  return head;
}

// One table cell, chosen by the column's key. A key without a branch ends up showing brand_name,
// as vendor does, so a new column needs its own case here.
Node ProductsScreen::cell(const ProductColumn& c, const json& p) {
  if (c.key == "product") {
    std::string title = textOf(p, "title");
    return div(cls("pf-cell row gap-sm"), role("cell"), productThumb(p, "pf-thumb-sm"),
               span(cls("pf-title truncate semibold"), html::title(title),
                    title.empty() ? "Untitled product" : title));
  }
  if (c.key == "status") return div(cls("pf-cell"), role("cell"), statusBadge(textOf(p, "status")));
  if (c.key == "inventory") {
    auto it = p.find("stock");
    // An unknown stock shows a dash, which is different from a stock of 0, shown as "Out of
    // stock".
    if (it == p.end() || !it->is_number()) return div(cls("pf-cell muted"), role("cell"), "\u2014");
    double stock = it->get<double>();
    if (stock == 0) return div(cls("pf-cell text-error"), role("cell"), "Out of stock");
    return div(cls("pf-cell num"), role("cell"), money::formatNumber(stock) + " in stock");
  }
  if (c.key == "price") return div(cls("pf-cell num"), role("cell"), priceOf(p));
  std::string value = c.key == "sku"        ? textOf(p, "sku")
                      : c.key == "category" ? categoryNameOf(p)
                                            : textOf(p, "brand_name");
  return div(cls(value.empty() ? "pf-cell muted" : "pf-cell truncate"), role("cell"),
             html::title(value), value.empty() ? std::string("\u2014") : value);
}

Node ProductsScreen::tableRow(const json& p) {
  // The handlers take a copy of the id, because the product belongs to the index and may be gone
  // by the time of the click.
  std::string id = recordId(p);
  bool chosen = selected_.count(id) > 0;
  Node row = div(cls(std::string("pf-row") + (chosen ? " is-selected" : "")), role("row"),
                 style(gridTemplate()), ariaLabel(textOf(p, "title")), onClick([id] {
                   // Encoded because the id becomes a single segment of the path; a slash in it
                   // would otherwise split the route.
                   ui::App::current().router().push("/(app)/product/" + ui::percentEncode(id));
                 }),
                 div(cls("pf-cell pf-check"), role("cell"), attr("data-stop-click", ""),
                     input(type("checkbox"), ariaLabel("Select " + textOf(p, "title")),
                           checked(chosen), onChange([this, id](const Event& e) {
                             if (e.checked) {
                               selected_.insert(id);
                             } else {
                               selected_.erase(id);
                             }
                           }))));
  // Must follow the same order and visibility as gridTemplate, or the cells land in the wrong
  // tracks.
  for (const auto& c : columns_) {
    if (c.visible) row.append(cell(c, p));
  }
  return row;
}

// The narrow layout shows a fixed set of details, whatever columns are chosen, and has no
// checkbox. A selection made in the wide layout still counts here.
Node ProductsScreen::cardRow(const json& p) {
  std::string id = recordId(p);
  std::string title = textOf(p, "title");
  auto stock = p.find("stock");
  // The text also decides the colour further down by comparison with "Out of stock", so the
  // wording must be the same in both places.
  std::string stockText = stock == p.end() || !stock->is_number() ? "\u2014"
                          : stock->get<double>() == 0
                              ? "Out of stock"
                              : money::formatNumber(stock->get<double>()) + " in stock";
  return div(cls("pf-card-row row gap-md"), ariaLabel(title), onClick([id] {
               ui::App::current().router().push("/(app)/product/" + ui::percentEncode(id));
             }),
             productThumb(p, "pf-thumb-md"),
             div(cls("column gap-2xs grow"),
                 span(cls("semibold truncate"), html::title(title),
                      title.empty() ? "Untitled product" : title),
                 span(cls("num"), priceOf(p)),
                 div(cls("row gap-sm"), statusBadge(textOf(p, "status")),
                     span(cls(stockText == "Out of stock" ? "text-error text-sm" : "muted text-sm"),
                          stockText))));
}

Node ProductsScreen::emptyState() {
  // A failed load comes before the search text, since the missing rows are then not the search's
  // doing.
  if (failed_)
    return div(
        cls("pf-empty column center gap-sm"), role("alert"),
        iconNode("cloud-offline-outline", "icon-xl muted"), h2("Unable to load products"),
        p(cls("muted"), "Check your connection and try again."),
        button(cls("btn btn-primary"), "Try again", onClick([this] { startLoad(loadFirst()); })));
  // Reached when the loaded rows have no match; the search text stays so that it can be corrected.
  if (!search_.empty())
    return div(cls("pf-empty column center gap-sm"), iconNode("search-outline", "icon-xl muted"),
               h2("No products found"),
               p(cls("muted"), "No products matching \"" + search_ + "\""));
  return div(cls("pf-empty column center gap-sm"), iconNode("pricetag-outline", "icon-xl muted"),
             h2("No products yet"), p(cls("muted"), "Start by adding a product to your store."),
             button(cls("btn btn-primary"), "Add product",
                    onClick([] { ui::App::current().router().push("/(app)/product/add"); })));
}

Node ProductsScreen::render() {
  // The width is read at each render and decides between table rows and cards.
  const bool wide = shell::useResponsive().width >= shell::kTabletMinWidth;
  Node top = header(
      cls("pf-list-header row gap-md between wrap"), h1("Products"),
      div(cls("row gap-sm"),
          div(cls("pf-menu-anchor"),
              button(cls("btn btn-secondary"), attr("aria-haspopup", "menu"),
                     attr("aria-expanded", exportOpen_ ? "true" : "false"),
                     iconNode("download-outline"), "Export",
                     onClick([this] { exportOpen_ = !exportOpen_; })),
              when(exportOpen_, div(cls("pf-menu column"), role("menu"), ariaLabel("Export"),
                                    button(cls("pf-menu-item"), role("menuitem"), "Export as CSV",
                                           onClick([this] { spawn(exportCsv()); }))))),
          button(cls("btn btn-secondary"), iconNode("cloud-upload-outline"), "Import",
                 onClick([this] { spawn(openImport()); })),
          button(cls("btn btn-primary"), iconNode("add"), "Add product",
                 onClick([] { ui::App::current().router().push("/(app)/product/add"); }))));

  Node body;
  const auto& rows = visible();
  // The spinner shows only while there is nothing else to show: the first page is still missing,
  // or its rows have arrived and their first index is being built. A refresh keeps the old list in
  // view.
  if ((loadingFirst_ && rows_.empty()) || (!loaded_.index && indexing_)) {
    body = div(cls("pf-empty column center"), role("status"), ariaLabel("Loading products"),
               span(cls("spinner")));
  } else if (rows.empty()) {
    body = emptyState();
  } else {
    ui::WindowedListOptions o;
    o.key = kListKey;
    o.count = rows.size();
    o.rowHeight = wide ? kRowHeight : kCardHeight;
    o.className = "pf-list";
    // Without this callback the list never asks for more, so it is set only while the backend has
    // rows left and the list is not from the cache.
    if (!fromCache_ && static_cast<int>(rows_.size()) < total_)
      o.onNearEnd = [this] { load_.join(loadMore()); };
    const ProductIndex* index = loaded_.index.get();
    Node list = ui::windowedList(o, [&](std::size_t i) {
      // The list position goes through the selection to an index row: with rows 4 and 0 selected,
      // position 0 shows index row 4.
      const json& p = *index->row(rows[i]);
      return wide ? tableRow(p) : cardRow(p);
    });
    body = div(cls("pf-table column grow"), role("table"), ariaLabel("Products"),
               when(wide, tableHeader(rows)), std::move(list),
               when(loadingMore_,
                    div(cls("pf-more row center"), role("status"),
                        ariaLabel("Loading more products"), span(cls("spinner spinner-sm")))));
  }

  // The banners and the metrics stay above the body whether it holds the spinner, the empty state
  // or the list, so the filters and Refresh remain within reach after a failed load.
  return div(cls("pf-list-screen column gap-md"), std::move(top),
             when(fromCache_, div(cls("pf-banner pf-banner-warning row gap-sm"), role("status"),
                                  iconNode("cloud-offline-outline"),
                                  span("Offline: showing the products saved on this device."))),
             when(!notice_.empty(), errorBanner(notice_, [this] { notice_.clear(); })),
             metricsRow(), toolbar(),
             when(!selected_.empty(),
                  div(cls("pf-selection row gap-md"), role("status"),
                      span(cls("semibold"), std::to_string(selected_.size()) + " selected"),
                      button(cls("btn btn-ghost btn-sm"), "Clear selection",
                             onClick([this] { selected_.clear(); })))),
             std::move(body));
}

} // namespace vx::products
