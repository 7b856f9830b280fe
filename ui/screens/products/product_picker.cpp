/*
 * Lets a person search the merchant's products and tick several of them. The constructor starts a
 * first load without delay, and each keystroke starts another that waits first and then replaces
 * rows_. Ticked records live in chosen_, apart from rows_, so a choice made under one search
 * survives the next. render draws from both and closes the sheet either with chosen_ or with no
 * answer; pickProducts opens it and passes that answer on.
 */
#include "ui/screens/products/product_picker.h"

#include "ui/core/api/api.h"
#include "ui/core/money/intl.h"
#include "ui/runtime/app.h"
#include "ui/screens/products/product_list_model.h"
#include "ui/screens/products/product_text.h"
#include "ui/screens/products/product_widgets.h"

#include <algorithm>

namespace vx::products {

using namespace html;
using nlohmann::json;

namespace {

json filtersFor(const std::string& query) {
  json f = {{"limit", ProductPicker::kPageSize}};
  // A shorter query is left out, so typing "s" asks for the same unfiltered page as an empty box.
  // size() counts bytes, so a single "é" in UTF-8 already counts as two.
  if (query.size() >= 2) f["search"] = query;
  return f;
}

std::string priceText(const json& p) {
  // A missing or non-numeric price shows as 0, and a missing currency as KES. If formatting gives
  // no result, the bare number is shown, 12.5 as "12.500000".
  double price = p.value("price", json()).is_number() ? p["price"].get<double>() : 0.0;
  std::string currency =
      p.value("currency", json()).is_string() ? p["currency"].get<std::string>() : "KES";
  return money::formatCurrency(price, currency).value_or(std::to_string(price));
}

} // namespace

std::string selectedCountText(std::size_t n) {
  return std::to_string(n) + (n == 1 ? " product selected" : " products selected");
}

ProductPicker::ProductPicker(ProductPickerOptions options) : options_(std::move(options)) {
  search("", false);
}

void ProductPicker::search(std::string query, bool wait) {
  search_.start(load(std::move(query), wait));
}

ui::Task<void> ProductPicker::load(std::string query, bool wait) {
  // The wait is part of the task that the next keystroke replaces. With "s", "h", "o" typed 100 ms
  // apart, only the load for "sho" gets past this line and sends a request.
  if (wait) co_await ui::delay(kDebounceMs);
  rows_.reload();
  std::vector<json> found;
  json filters = filtersFor(query);
  api::Response r = co_await api::productAPI::listMine(filters);
  if (r) { // a failure shows the empty list
    for (auto& p : api::listFrom(r->data, "products"))
      found.push_back(std::move(p));
  }
  rows_ = ui::Loadable<std::vector<json>>::ready(std::move(found));
}

void ProductPicker::toggle(const json& product) {
  std::string id = recordId(product);
  // Records are matched by id, not by content, because a later search brings new copies of the
  // same product. Erasing keeps the order of the others, and a product ticked again goes to the
  // end.
  auto it = std::find_if(chosen_.begin(), chosen_.end(),
                         [&](const json& c) { return recordId(c) == id; });
  if (it != chosen_.end()) {
    chosen_.erase(it);
  } else {
    chosen_.push_back(product);
  }
}

Node ProductPicker::render() {
  Node list = ul(cls("pf-picker-list column"), ariaLabel("Products"));
  std::size_t shown = 0;
  // Stands in while there are no rows yet; being static, it outlives the loop that refers to it.
  static const std::vector<json> none;
  for (const auto& p : rows_.value() ? *rows_.value() : none) {
    std::string id = recordId(p);
    // A record without an id is not listed, since toggle could not tell it from another one
    // without an id.
    if (id.empty() || std::find(options_.excludeIds.begin(), options_.excludeIds.end(), id) !=
                          options_.excludeIds.end())
      continue;
    ++shown;
    bool on = std::any_of(chosen_.begin(), chosen_.end(),
                          [&](const json& c) { return recordId(c) == id; });
    std::string title = productTitle(p).empty() ? "Untitled product" : productTitle(p);
    // The click handler captures its own copy of the record, so it stays valid after a new search
    // has replaced rows_.
    list.append(li(button(
        cls(std::string("pf-picker-row row gap-md") + (on ? " is-chosen" : "")), role("checkbox"),
        attr("aria-checked", on ? "true" : "false"), ariaLabel(title),
        productThumb(p, "pf-thumb-sm"), span(cls("grow truncate"), html::title(title), title),
        span(cls("num muted"), priceText(p)),
        iconNode(on ? "checkbox" : "square-outline", on ? "text-success" : "subtle"),
        onClick([this, p] { toggle(p); }))));
  }
  Node body;
  // The spinner shows only when there are no rows to draw, so rows still held during a reload stay
  // visible.
  if (rows_.isLoading() && (!rows_.value() || rows_.value()->empty())) {
    body = div(cls("pf-picker-empty column center"), role("status"), ariaLabel("Loading products"),
               span(cls("spinner")));
  } else if (shown == 0) {
    // Uses the same length limit as filtersFor, so "found" appears only when a search was really
    // sent. This branch is also reached when every loaded row is excluded.
    body = p(cls("pf-picker-empty muted"),
             query_.size() >= 2 ? "No products found" : "No products available");
  } else {
    body = std::move(list);
  }
  return div(cls("dialog pf-picker column gap-md"), role("dialog"), attr("aria-modal", "true"),
             ariaLabel(options_.title),
             div(cls("row between"), h2(cls("dialog-title"), options_.title),
                 button(cls("btn btn-ghost btn-icon"), ariaLabel("Close"), iconNode("close"),
                        onClick([this] { close(); }))),
             input(cls("input"), type("search"), placeholder("Search products..."),
                   ariaLabel("Search products"), value(query_), onInput([this](const Event& e) {
                     query_ = e.value;
                     search(query_, true);
                   })),
             div(cls("pf-picker-body scroll"), std::move(body)),
             div(cls("dialog-actions row between"),
                 span(cls("muted"), selectedCountText(chosen_.size())),
                 button(cls("btn btn-primary"), disabled(chosen_.empty()), options_.confirmLabel,
                        onClick([this] { close(chosen_); }))));
}

ui::Task<std::optional<std::vector<json>>> pickProducts(ProductPickerOptions options) {
  auto sheet = std::make_unique<ProductPicker>(std::move(options));
  co_return co_await ui::App::current().dialogs().open<std::vector<json>>(std::move(sheet));
}

} // namespace vx::products
