/*
 * Draws and runs the sheet that turns a product into cart lines. The constructor settles the mode:
 * collecting a set of variants in set_, or choosing one in picked_ with quantity_. Handlers change
 * that state through indexes into variants_, which stays fixed after construction, and render
 * builds the sheet from it. With a matrix, chips_ says which variant is on show and matched turns
 * it back into an index. confirm builds the lines and closes; renderFooter repeats its conditions
 * for the button, so the two must change together.
 */
#include "ui/screens/pos/add_dialog.h"

#include "ui/runtime/app.h"
#include "ui/screens/pos/cart_money.h"
#include "ui/screens/pos/catalogue.h"

#include <algorithm>
#include <cctype>

namespace vx::pos {

using namespace html;
using nlohmann::json;

namespace {

// The cast drops a fraction, so 4.7 reads "4 left".
std::string stockText(double stock) {
  return std::to_string(static_cast<long long>(stock)) + " left";
}

// The buttons hold the value as drawn and pass set the resulting number, not a step. With minimum
// 0 the lower button stays enabled, and at 1 it turns into a bin whose press sends 0; with a
// higher minimum it is disabled once the minimum is reached.
Node stepper(int value, int minimum, const std::string& what, std::function<void(int)> set) {
  const bool binAtOne = minimum == 0 && value <= 1;
  return div(cls("pos-stepper row align-center"), role("group"), ariaLabel(what),
             button(cls("btn btn-secondary btn-icon btn-sm"),
                    ariaLabel(binAtOne ? "Remove" : "Decrease"),
                    disabled(minimum > 0 && value <= minimum),
                    iconNode(binAtOne ? "trash-outline" : "remove"),
                    onClick([value, set] { set(value - 1); })),
             span(cls("pos-stepper-value num"), std::to_string(value)),
             button(cls("btn btn-secondary btn-icon btn-sm"), ariaLabel("Increase"),
                    disabled(value >= AddDialog::kMaxQuantity), iconNode("add"),
                    onClick([value, set] { set(value + 1); })));
}

} // namespace

// Members initialise in the order they are declared: variants_ is read from product_ and matrix_
// from variants_, so those declarations must keep their order.
AddDialog::AddDialog(json product, std::optional<CartLine> editing, std::string sheetClass)
    : product_(std::move(product)), variants_(activeVariants(product_)),
      matrix_(variantMatrix(variants_)), editing_(std::move(editing)),
      sheetClass_(std::move(sheetClass)) {
  // Decided once here. Editing a line, or adding a product without variants, leaves this false and
  // uses picked_ and quantity_ instead of set_.
  multi_ = !editing_ && !variants_.empty();
  auto firstInStock = [&]() -> std::optional<std::size_t> {
    for (std::size_t i = 0; i < variants_.size(); ++i)
      if (!isOutOfStock(variants_[i])) return i;
    return std::nullopt;
  };
  if (editing_) {
    quantity_ = std::clamp(editing_->quantity, 1, kMaxQuantity);
    // Finds the line's variant again by id, since the line carries no index. If it is not among
    // the active variants, the first one in stock is picked, or index 0 when none is.
    for (std::size_t i = 0; i < variants_.size(); ++i) {
      if (editing_->variant_id && displayTextOf(variants_[i], "_id") == *editing_->variant_id)
        picked_ = i;
    }
    if (!picked_ && !variants_.empty()) picked_ = firstInStock().value_or(0);
  }
  // With a matrix the chips merely point at a starting variant and set_ stays empty; confirm can
  // still add that variant without an explicit "Add". Tiles have no such pointer, so the first
  // variant in stock enters the set with quantity 1. If none is in stock, the set starts empty.
  if (matrix_) {
    std::size_t shown = picked_ ? *picked_ : firstInStock().value_or(0);
    chips_ = matrix_->valuesOf[shown];
  } else if (multi_) {
    if (auto first = firstInStock()) set_.emplace_back(*first, 1);
  }
}

std::optional<std::size_t> AddDialog::matched() const {
  if (!matrix_) return std::nullopt;
  return variantWithValues(*matrix_, chips_);
}

// The chips take over the whole value row of the variant found, not just the tapped value. If the
// best match for a tap on "Blue" is Blue / L, a chip showing M moves to L as well. While adding,
// this changes what is on show and leaves set_ alone.
void AddDialog::choose(std::size_t axis, const std::string& value) {
  auto best = bestVariantFor(*matrix_, variants_, axis, value, chips_);
  if (!best) return;
  chips_ = matrix_->valuesOf[*best];
  if (!multi_) picked_ = *best;
}

// 0 means "not in the set": stored quantities are at least 1, because addToSet clamps to 1 and
// setQuantityInSet erases at 0.
int AddDialog::quantityInSet(std::size_t variant) const {
  for (const auto& [i, q] : set_)
    if (i == variant) return q;
  return 0;
}

// A variant already in the set keeps its quantity. New ones go to the end, and confirm emits the
// lines in that order.
void AddDialog::addToSet(std::size_t variant, int quantity) {
  if (quantityInSet(variant) > 0) return;
  set_.emplace_back(variant, std::clamp(quantity, 1, kMaxQuantity));
}

// Here 0 is a valid request, unlike in addToSet: it takes the variant out. A variant that is not
// in the set is ignored rather than added.
void AddDialog::setQuantityInSet(std::size_t variant, int quantity) {
  quantity = std::clamp(quantity, 0, kMaxQuantity);
  auto it =
      std::find_if(set_.begin(), set_.end(), [&](const auto& e) { return e.first == variant; });
  if (it == set_.end()) return;
  if (quantity == 0)
    set_.erase(it);
  else
    it->second = quantity;
}

// Removal is tested before stock, so a variant that is out of stock can leave the set but not
// enter it.
void AddDialog::toggle(std::size_t variant) {
  if (quantityInSet(variant) > 0)
    setQuantityInSet(variant, 0);
  else if (!isOutOfStock(variants_[variant]))
    addToSet(variant, 1);
}

// Applies the typed text to quantity_. Non-digits are dropped, so "1a2" gives 12, and text without
// digits gives 1. Resetting quantityText_ makes a repeated call do nothing, which lets change,
// blur, the step buttons and confirm call it in whatever order they fire.
void AddDialog::commitQuantityText() {
  if (!quantityText_) return;
  std::string digits;
  for (char c : *quantityText_)
    if (c >= '0' && c <= '9') digits += c;
  int q = 1;
  // The length limit keeps std::stoi inside the range of int. "12345" is parsed and then clamped
  // to 9999; a longer run leaves q at 1.
  if (!digits.empty() && digits.size() <= 5) q = std::stoi(digits);
  quantity_ = std::clamp(q, 1, kMaxQuantity);
  quantityText_.reset();
}

void AddDialog::confirm() {
  // Must come first, so that a number still being typed counts in the line built below.
  commitQuantityText();
  AddDialogResult result;
  if (multi_) {
    // Nothing was put in the set explicitly: the variant the chips name is added with quantity 1.
    // Without a matrix matched gives nullopt, so an empty set of tiles confirms nothing.
    if (set_.empty()) {
      auto m = matched();
      if (!m || isOutOfStock(variants_[*m])) return;
      result.lines.push_back(lineFor(product_, &variants_[*m], 1));
    } else {
      for (const auto& [i, q] : set_)
        result.lines.push_back(lineFor(product_, &variants_[i], q));
    }
  } else {
    const json* variant = picked_ ? &variants_[*picked_] : nullptr;
    // A product with variants needs one picked; a null variant is passed to lineFor just for a
    // product without variants.
    if (!variants_.empty() && !variant) return;
    result.lines.push_back(lineFor(product_, variant, quantity_));
  }
  close(std::move(result));
}

// A set has a quantity per variant, so the single quantity field is drawn only outside multi mode,
// and the "SELECTED" summary only inside it.
Node AddDialog::render() {
  Node body = div(cls("column gap-lg pos-add-body"));
  if (!variants_.empty()) {
    if (multi_) body.append(p(cls("pos-section-label"), "SELECT ONE OR MORE"));
    body.append(matrix_ ? renderMatrix() : renderTiles());
    if (multi_ && !set_.empty()) body.append(renderSelected());
  }
  if (!multi_) body.append(renderQuantity());
  return div(cls("sheet pos-add-dialog " + sheetClass_), role("dialog"), attr("aria-modal", "true"),
             ariaLabel(displayTextOf(product_, "title")), renderHeader(), std::move(body),
             renderFooter());
}

Node AddDialog::renderHeader() {
  auto image = productImage(product_);
  return div(cls("row gap-md align-center pos-add-header"),
             image ? img(cls("pos-add-image"), src(*image), attr("alt", ""))
                   : div(cls("pos-add-image pos-add-image-empty"), iconNode("cube-outline")),
             div(cls("column grow"), h2(cls("dialog-title"), displayTextOf(product_, "title")),
                 div(cls("muted"), fmtMoney(priceOf(product_, nullptr)))),
             button(cls("btn btn-ghost btn-icon"), ariaLabel("Close"), iconNode("close"),
                    onClick([this] { close(); })));
}

// No stock figure means no hint, which differs from a figure of 0. The low style covers stock up
// to and including 5; 6 gets the normal one.
Node AddDialog::stockHint(const json& variant, bool tile) const {
  auto stock = stockOf(variant);
  if (!stock) return nothing();
  if (*stock <= 0) return span(cls("pos-stock pos-stock-out"), tile ? "Out" : "Out of stock");
  return span(cls(*stock <= 5 ? "pos-stock pos-stock-low" : "pos-stock pos-stock-ok"),
              stockText(*stock));
}

Node AddDialog::renderTiles() {
  Node grid = div(cls("pos-variant-tiles"), role("group"), ariaLabel("Variants"));
  for (std::size_t i = 0; i < variants_.size(); ++i) {
    const json& v = variants_[i];
    const bool out = isOutOfStock(v);
    // picked_ is an optional: while it is empty the comparison is false for every index, so no
    // tile looks chosen.
    const bool chosen = multi_ ? quantityInSet(i) > 0 : picked_ == i;
    // The tile is disabled only when out of stock and not chosen, so a chosen one can still be
    // released.
    Node tile = div(cls(chosen ? "pos-variant-tile chosen" : "pos-variant-tile"),
                    button(cls("pos-variant-tile-pick column"), disabled(out && !chosen),
                           attr("aria-pressed", chosen ? "true" : "false"),
                           div(cls("semibold"), displayTextOf(v, "name")),
                           div(cls("muted num"), fmtMoney(priceOf(product_, &v))),
                           stockHint(v, true), onClick([this, i] {
                             if (multi_)
                               toggle(i);
                             else if (!isOutOfStock(variants_[i]))
                               picked_ = i;
                           })));
    // The stepper sits beside the pick button, not inside it, so a press on the stepper does not
    // also toggle the tile.
    if (multi_ && chosen) tile.append(renderSetStepper(i));
    grid.append(std::move(tile));
  }
  return grid;
}

// A minimum of 0 lets the stepper drop the variant from the set: at quantity 1 its bin button
// sends 0, and setQuantityInSet erases the entry.
Node AddDialog::renderSetStepper(std::size_t variant) {
  return stepper(quantityInSet(variant), 0,
                 "Quantity of " + displayTextOf(variants_[variant], "name"),
                 [this, variant](int q) { setQuantityInSet(variant, q); });
}

Node AddDialog::renderMatrix() {
  Node rows = div(cls("column gap-md"));
  for (std::size_t a = 0; a < matrix_->axes.size(); ++a) {
    const auto& axis = matrix_->axes[a];
    std::string heading = upperAscii(axis.name);
    if (a < chips_.size() && !chips_[a].empty()) heading += "  ·  " + chips_[a];
    Node chips = div(cls("row wrap gap-sm"), role("group"), ariaLabel(axis.name));
    for (const auto& value : axis.values) {
      const bool on = a < chips_.size() && chips_[a] == value;
      // Out of stock changes just the style and tooltip. The chip stays pressable, so the value
      // can still be shown with its price and stock.
      const bool out = valueOutOfStock(*matrix_, variants_, a, value);
      std::string c = "pos-chip";
      if (on) c += " chosen";
      if (out) c += " out";
      chips.append(button(cls(c), attr("aria-pressed", on ? "true" : "false"),
                          out ? title(value + " · out of stock") : title(value), value,
                          onClick([this, a, value] { choose(a, value); })));
    }
    rows.append(div(cls("column gap-xs"), p(cls("pos-section-label"), heading), std::move(chips)));
  }
  if (auto m = matched()) rows.append(renderMatched(*m));
  return rows;
}

Node AddDialog::renderMatched(std::size_t variant) {
  const json& v = variants_[variant];
  Node panel = div(cls("pos-matched row between align-center"), testId("matched-variant"),
                   div(cls("column"), div(cls("semibold"), displayTextOf(v, "name")),
                       div(cls("num"), fmtMoney(priceOf(product_, &v))), stockHint(v, false)));
  // The panel adds controls only while a set is being collected. With a single pick, choose has
  // already stored the variant and the panel just shows it.
  if (multi_) {
    if (quantityInSet(variant) > 0)
      panel.append(renderSetStepper(variant));
    else
      panel.append(button(cls("btn btn-secondary"), disabled(isOutOfStock(v)), "Add",
                          onClick([this, variant] { addToSet(variant, 1); })));
  }
  return panel;
}

// The heading counts units, not variants: 2 of one and 3 of another read "SELECTED  ·  5".
Node AddDialog::renderSelected() {
  int units = 0;
  for (const auto& [i, q] : set_)
    units += q;
  Node chips = div(cls("row wrap gap-sm"));
  for (const auto& [i, q] : set_) {
    // i refers into set_, whose entries can move or be erased. The copy gives the handlers an
    // index of their own.
    const std::size_t variant = i;
    const std::string name = displayTextOf(variants_[variant], "name");
    chips.append(
        div(cls("pos-selected-chip row align-center"),
            button(cls("pos-selected-chip-label"), std::to_string(q) + " × " + name,
                   onClick([this, variant] {
                     // Brings the variant back on show, so renderMatched offers its stepper again.
                     // With tiles there is nothing to move.
                     if (matrix_) chips_ = matrix_->valuesOf[variant];
                   })),
            button(cls("btn btn-ghost btn-icon btn-sm"), ariaLabel("Remove " + name),
                   iconNode("close"), onClick([this, variant] { setQuantityInSet(variant, 0); }))));
  }
  return div(cls("column gap-xs"),
             p(cls("pos-section-label"), "SELECTED  ·  " + std::to_string(units)),
             std::move(chips));
}

Node AddDialog::renderQuantity() {
  // Pending text is shown as typed, so a field emptied for retyping does not jump back to a
  // number.
  const std::string shown = quantityText_ ? *quantityText_ : std::to_string(quantity_);
  return div(
      cls("column gap-xs"), label(cls("pos-section-label"), forId("pos-add-quantity"), "QUANTITY"),
      div(cls("pos-stepper row align-center"),
          button(cls("btn btn-secondary btn-icon"), ariaLabel("Decrease"),
                 disabled(quantity_ <= 1 && !quantityText_), iconNode("remove"), onClick([this] {
                   // The typed text is applied before the step: "12" typed and then Decrease gives
                   // 11. For the same reason the button stays enabled at quantity 1 while text is
                   // pending.
                   commitQuantityText();
                   quantity_ = std::max(1, quantity_ - 1);
                 })),
          input(id("pos-add-quantity"), cls("input pos-quantity-input num"), inputMode("numeric"),
                value(shown), onInput([this](const Event& e) { quantityText_ = e.value; }),
                onChange([this](const Event& e) {
                  // The final text is taken from this event, so the result does not depend on an
                  // earlier input event.
                  quantityText_ = e.value;
                  commitQuantityText();
                }),
                onBlur([this](const Event&) { commitQuantityText(); })),
          button(cls("btn btn-secondary btn-icon"), ariaLabel("Increase"),
                 disabled(quantity_ >= kMaxQuantity), iconNode("add"), onClick([this] {
                   commitQuantityText();
                   quantity_ = std::min(kMaxQuantity, quantity_ + 1);
                 }))));
}

Node AddDialog::renderFooter() {
  std::string text;
  bool enabled = true;
  // Same order of cases as confirm: an empty set offers the variant the chips name, at the price
  // of one unit.
  if (multi_ && set_.empty()) {
    auto m = matched();
    if (m && !isOutOfStock(variants_[*m])) {
      text = "Add  ·  " + fmtMoney(priceOf(product_, &variants_[*m]));
    } else {
      enabled = false;
      text = m ? "Out of stock" : "Select an option";
    }
  } else if (multi_) {
    int units = 0;
    double amount = 0;
    for (const auto& [i, q] : set_) {
      units += q;
      amount += priceOf(product_, &variants_[i]) * q;
    }
    // The count appears from two units up. Two at 500 and one at 300 give "Add 3  ·  Ksh 1,300".
    text = (units > 1 ? "Add " + std::to_string(units) : std::string("Add")) + "  ·  " +
           fmtMoney(money::roundShillings(amount));
  } else {
    const json* variant = picked_ ? &variants_[*picked_] : nullptr;
    // The variant the line already has may be confirmed even when out of stock, so its quantity
    // can still be corrected. Moving the line to another variant that is out of stock is refused.
    const bool ownVariant = editing_ && variant && editing_->variant_id &&
                            displayTextOf(*variant, "_id") == *editing_->variant_id;
    if (!variants_.empty() && !variant) {
      enabled = false;
      text = "Select an option";
    } else if (variant && isOutOfStock(*variant) && !ownVariant) {
      enabled = false;
      text = "Out of stock";
    } else {
      text = std::string(editing_ ? "Update" : "Add") + "  ·  " +
             fmtMoney(money::roundShillings(priceOf(product_, variant) * quantity_));
    }
  }
  Node footer = div(cls("row gap-sm pos-add-footer"));
  if (editing_) {
    footer.append(button(cls("btn btn-danger"), "Remove", onClick([this] {
                           // A removal is answered with no lines and the flag set, which sets it
                           // apart from closing without a result.
                           AddDialogResult r;
                           r.removed = true;
                           close(std::move(r));
                         })));
  }
  footer.append(button(cls("btn btn-primary btn-lg grow"), disabled(!enabled), text,
                       onClick([this] { confirm(); })));
  return footer;
}

// The parameters are taken by value because this is a coroutine: its frame then owns them however
// late the body runs. The dialog is moved into open.
ui::Task<std::optional<AddDialogResult>> openAddDialog(json product,
                                                       std::optional<CartLine> editing) {
  auto dialog = std::make_unique<AddDialog>(std::move(product), std::move(editing));
  co_return co_await ui::App::current().dialogs().open<AddDialogResult>(std::move(dialog));
}

} // namespace vx::pos
