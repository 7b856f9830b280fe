/*
 * Draws the sellable products as a windowed grid of tiles, under a toolbar that shows either
 * collection chips or a search box. Setting a seller starts a background load of its collections,
 * and their chips appear once it has finished. The chip and search handlers change the grid's
 * state; render reads that state, has the catalogue filter by it and splits the matches into rows.
 * Those handlers hold a pointer to the grid, so it must outlive the nodes it returns.
 */
#include "ui/screens/pos/product_grid.h"

#include "ui/runtime/app.h"
#include "ui/runtime/context.h"
#include "ui/runtime/windowed_list.h"
#include "ui/screens/pos/cart_money.h"
#include "ui/screens/pos/catalogue.h"
#include "ui/screens/sync/sync_components.h"

#include <algorithm>

namespace vx::pos {

using namespace html;
using nlohmann::json;

// Both keys are dropped because kiosk mode is known only later, from the props given to render.
ProductGrid::ProductGrid() {
  auto& positions = ui::use<ui::WindowedListPositions>().byKey;
  positions.erase(kListKey);
  positions.erase(kKioskListKey);
}

void ProductGrid::setSeller(const std::string& sellerId) {
  // The same seller with an empty list loads again, so a later call retries after a failure; the
  // chosen collection and open search are then kept.
  if (sellerId == sellerId_ && !collections_.empty()) return;
  const bool changed = sellerId != sellerId_;
  sellerId_ = sellerId;
  if (changed) {
    collections_.clear();
    collection_.reset();
    searching_ = false;
    search_.clear();
  }
  scope_.cancel();
  if (!sellerId.empty()) scope_.spawn(load(sellerId));
}

// The id is taken by value so the coroutine owns a copy that stays valid across co_await.
ui::Task<void> ProductGrid::load(std::string sellerId) {
  std::vector<PosCollection> loaded;
  try {
    loaded = co_await loadCollections(sellerId);
  } catch (const std::exception&) {
    co_return;
  }
  // The seller may have changed during the wait; without this check the old shop's collections
  // would replace the new one's.
  if (sellerId != sellerId_) co_return;
  collections_ = std::move(loaded);
  // A choice absent from the fresh list would go on filtering with no chip shown as pressed.
  if (collection_ && std::none_of(collections_.begin(), collections_.end(),
                                  [&](const PosCollection& c) { return c._id == *collection_; }))
    collection_.reset();
}

// At 800 pixels, 800 / 170 gives 4 columns, cut to 3 for three products; a single product still
// gets 2. The result is never below 2, so render can divide by it.
int ProductGrid::columnsFor(int width, std::size_t products, bool kiosk) {
  const int tile = kiosk ? kKioskTileWidth : kTileWidth;
  int columns = std::max(2, width / tile);
  if (products > 2) columns = std::min<int>(columns, static_cast<int>(products));
  return columns;
}

Node ProductGrid::renderToolbar(const ProductGridProps& props) {
  Node tools = div(cls("row gap-sm align-center pos-grid-tools"));
  if (searching_) {
    tools.append(input(id("pos-search"), cls("input grow"), type("search"), autofocus(),
                       placeholder("Search name, SKU or barcode"), ariaLabel("Search products"),
                       value(search_), onInput([this](const Event& e) { search_ = e.value; })));
    tools.append(button(cls("btn btn-ghost btn-icon"), ariaLabel("Close search"), iconNode("close"),
                        onClick([this] {
                          searching_ = false;
                          search_.clear();
                        })));
  } else {
    Node chips = div(cls("pos-chips row gap-xs grow"), role("group"), ariaLabel("Collections"),
                     attr("data-wheel-x", ""));
    chips.append(button(cls(!collection_ ? "pos-chip chosen" : "pos-chip"),
                        attr("aria-pressed", !collection_ ? "true" : "false"), "All",
                        onClick([this] { collection_.reset(); })));
    for (const auto& c : collections_) {
      const bool on = collection_ == c._id;
      chips.append(button(cls(on ? "pos-chip chosen" : "pos-chip"),
                          attr("aria-pressed", on ? "true" : "false"), c.title,
                          onClick([this, id = c._id] { collection_ = id; })));
    }
    tools.append(std::move(chips));
    tools.append(button(cls("btn btn-secondary btn-icon"), ariaLabel("Search"), iconNode("search"),
                        onClick([this] {
                          searching_ = true;
                          // The input is drawn only once searching_ is set, so focus is requested
                          // by its id and not on an existing element.
                          ui::App::current().effects().focus("#pos-search");
                        })));
  }
  if (props.onCamera && !props.kiosk) {
    tools.append(button(cls("btn btn-secondary btn-icon"), ariaLabel("Scan with camera"),
                        iconNode("barcode-outline"), onClick([props] { props.onCamera(); })));
  }
  return tools;
}

Node ProductGrid::renderTile(const json& product, const ProductGridProps& props) {
  auto image = productImage(product);
  auto stock = stockOf(product);
  const auto variants = activeVariants(product);
  Node badge = nothing();
  // Products without a stock figure get no badge; 5 reads "5 left", 6 shows nothing, and 0 or less
  // reads "Out".
  if (stock && *stock <= 5) {
    badge = span(cls(*stock <= 0 ? "pos-tile-badge out" : "pos-tile-badge low"),
                 *stock <= 0 ? std::string("Out")
                             : std::to_string(static_cast<long long>(*stock)) + " left");
  }
  const std::string productId = displayTextOf(product, "_id");
  return button(cls("pos-tile column"), attr("data-product", productId),
                div(cls("pos-tile-image"),
                    image ? img(src(*image), attr("alt", ""), attr("loading", "lazy"))
                          : iconNode("cube-outline", "icon-xl"),
                    std::move(badge)),
                div(cls("pos-tile-title"), title(displayTextOf(product, "title")),
                    displayTextOf(product, "title")),
                div(cls("pos-tile-price num"), fmtMoney(priceOf(product, nullptr))),
                when(!variants.empty(), div(cls("pos-tile-options muted text-xs"),
                                            std::to_string(variants.size()) + " options")),
                onClick([props, productId] {
                  if (props.onPick) props.onPick(productId);
                }));
}

Node ProductGrid::render(SellableCatalogue& catalogue, const ProductGridProps& props) {
  // The entries are indices into catalogue.products(). Typed text counts only while the search is
  // open, and a chosen collection keeps narrowing the results during a search.
  const auto& shown = catalogue.filtered(searching_ ? search_ : std::string(), collection_);
  Node body;
  if (shown.empty()) {
    sync::SyncEmptyOptions empty;
    empty.query = searching_ ? search_ : std::string();
    empty.noResultsText = !empty.query.empty()
                              ? std::string("No products match your search")
                              : std::string("No products yet - add products to your store to "
                                            "start selling");
    body = div(cls("pos-grid-empty"), sync::SyncEmpty(empty));
  } else {
    const int columns = columnsFor(props.width, shown.size(), props.kiosk);
    ui::WindowedListOptions o;
    o.key = props.kiosk ? kKioskListKey : kListKey;
    // Rounds up so a partly filled last row is counted: 10 products in 4 columns give (10 + 3) / 4
    // = 3 rows.
    o.count = (shown.size() + columns - 1) / columns;
    o.rowHeight = props.kiosk ? kKioskRowHeight : kRowHeight;
    o.initialHeight = props.height;
    o.overscan = 2;
    o.className = "pos-grid";
    const auto& products = catalogue.products();
    // The callback borrows locals by reference, so it must not be kept beyond this call.
    body = ui::windowedList(o, [&](std::size_t row) {
      Node r = div(cls("pos-grid-row"), style("grid-template-columns:repeat(" +
                                              std::to_string(columns) + ",minmax(120px,340px))"));
      // The first bound ends a short last row: in that example row 2 holds only indices 8 and 9.
      for (std::size_t i = row * columns; i < shown.size() && i < (row + 1) * columns; ++i)
        r.append(renderTile(*products[shown[i]], props));
      return r;
    });
  }
  return section(
      cls(props.kiosk ? "pos-products pos-products-kiosk column" : "pos-products column"),
      ariaLabel("Products"), renderToolbar(props), std::move(body));
}

} // namespace vx::pos
