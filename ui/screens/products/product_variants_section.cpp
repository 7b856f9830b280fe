// The variants section: up to three options with their values, and one row per combination.
#include "ui/core/sync/sync_time.h"
#include "ui/screens/products/product_form_screen.h"
#include "ui/screens/products/product_text.h"
#include "ui/screens/products/product_widgets.h"

#include <algorithm>

namespace vx::products {

using namespace html;
using nlohmann::json;

// Option edits on this card go through here: it stores the new options and then rebuilds the
// variant rows from them, handing over the current rows, the product price and a source of new row
// keys. Changing form_.options directly would leave rows that belong to the old options.
void ProductFormScreen::setOptions(std::vector<ProductOption> options) {
  form_.options = std::move(options);
  form_.variants = regenerateVariants(form_.options, form_.variants, form_.price,
                                      [this] { return newVariantKey(sync::wallNowMs(), rng_); });
  // Removing the last option also turns the switch off, so the card never keeps an empty option
  // list after an edit.
  if (form_.options.empty()) form_.variantsOn = false;
}

// Switching off discards the options, the rows, the half-typed values and the option error, so
// switching on again starts from nothing. Switching on changes only the flag; the first option
// comes from the form below.
void ProductFormScreen::setVariantsOn(bool on) {
  form_.variantsOn = on;
  if (!on) {
    form_.options.clear();
    form_.variants.clear();
    newOptionValues_.clear();
    optionError_.clear();
  }
}

Node ProductFormScreen::variantsCard() {
  Node body = div(cls("column gap-md"),
                  switchRow(
                      "Variants", form_.variantsOn, [this](bool on) { setVariantsOn(on); },
                      "This product has options, like size or colour"));
  // While the switch is off the card holds just the switch row.
  if (!form_.variantsOn) return card("Variants", std::move(body));

  // The handlers built here capture positions, not references, because setOptions replaces the
  // whole option vector. They check the position again when they run.
  for (std::size_t o = 0; o < form_.options.size(); ++o) {
    const ProductOption& option = form_.options[o];
    Node values = ul(cls("pf-chip-list row wrap gap-xs"), ariaLabel(option.name + " values"));
    for (std::size_t v = 0; v < option.values.size(); ++v) {
      const std::string& value = option.values[v];
      values.append(li(span(cls("pf-chip row gap-xs"), value,
                            button(cls("pf-chip-remove"), ariaLabel("Remove " + value),
                                   iconNode("close", "icon-sm"), onClick([this, o, v] {
                                     if (o >= form_.options.size()) return;
                                     // The edit is made on a copy and handed to setOptions, so the
                                     // options and their rows change together.
                                     auto next = form_.options;
                                     if (v < next[o].values.size())
                                       next[o].values.erase(next[o].values.begin() +
                                                            static_cast<long>(v));
                                     setOptions(std::move(next));
                                   })))));
    }
    // Drafts are kept by option position, one for each option's "Add a value" field.
    std::string draft = newOptionValues_[o];
    // Shared by the form's submit and the Add button. The draft is emptied before setOptions, so a
    // second call straight after finds a blank value and stops.
    auto addValue = [this, o] {
      std::string value = trimmed(newOptionValues_[o]);
      if (value.empty() || o >= form_.options.size()) return;
      auto next = form_.options;
      // Duplicates are found by exact match after trimming: with S and M present, " M " adds
      // nothing, while "m" is added as a new value. The draft is cleared in both cases.
      if (std::find(next[o].values.begin(), next[o].values.end(), value) == next[o].values.end())
        next[o].values.push_back(value);
      newOptionValues_[o].clear();
      setOptions(std::move(next));
    };
    std::string fieldId = "pf-option-value-" + std::to_string(o);
    body.append(
        div(cls("pf-option column gap-sm"), ariaLabel("Option " + option.name),
            div(cls("row between"), span(cls("semibold"), option.name),
                button(cls("btn btn-ghost btn-sm"), ariaLabel("Remove option " + option.name),
                       "Remove", onClick([this, o] {
                         if (o >= form_.options.size()) return;
                         auto next = form_.options;
                         next.erase(next.begin() + static_cast<long>(o));
                         // Positions shift when an option goes: after removing option 0, the
                         // former option 1 would show option 0's draft. All drafts are dropped to
                         // prevent that.
                         newOptionValues_.clear();
                         setOptions(std::move(next));
                       }))),
            when(!option.values.empty(), std::move(values)),
            form(cls("row gap-sm"), onSubmit(addValue),
                 input(cls("input grow"), id(fieldId), type("text"), value(draft), forceValue(),
                       ariaLabel("New " + option.name + " value"), placeholder("Add a value"),
                       onInput([this, o](const Event& e) { newOptionValues_[o] = e.value; })),
                 button(cls("btn btn-secondary"), ariaLabel("Add " + option.name + " value"), "Add",
                        onClick(addValue)))));
  }

  // The add form exists only below kMaxOptions; the hint in the other branch spells the limit out
  // as 3, so the two must be changed together.
  if (form_.options.size() < kMaxOptions) {
    auto addOption = [this] {
      // A rejected name stays in the field with its message below it, and the options are left as
      // they were.
      if (auto problem = optionNameProblem(form_.options, newOptionName_)) {
        optionError_ = *problem;
        return;
      }
      optionError_.clear();
      auto next = form_.options;
      // A new option starts without values; they are added afterwards through its own form above.
      next.push_back({trimmed(newOptionName_), {}});
      newOptionName_.clear();
      setOptions(std::move(next));
    };
    body.append(form(cls("column gap-xs"), onSubmit(addOption),
                     div(cls("row gap-sm align-end"),
                         div(cls("grow"), textField(
                                              "pf-option-name", "Option name", newOptionName_,
                                              [this](const std::string& v) {
                                                newOptionName_ = v;
                                                // Typing removes the message, which was about the
                                                // name as it stood at the last attempt.
                                                optionError_.clear();
                                              },
                                              [&] {
                                                FieldOptions f;
                                                f.placeholder = "Size, Colour, Material";
                                                f.error = optionError_;
                                                // The value is forced only when the name is empty,
                                                // so that the clearing after a successful add
                                                // reaches the control.
                                                f.forced = newOptionName_.empty();
                                                return f;
                                              }())),
                         button(cls("btn btn-secondary"), "Add option", onClick(addOption)))));
  } else {
    body.append(p(cls("hint"), "You can add up to 3 options"));
  }

  if (!form_.variants.empty()) {
    Node rows = div(cls("pf-variant-table"), role("table"), ariaLabel("Variant list"),
                    div(cls("pf-variant-row pf-variant-head"), role("row"),
                        div(role("columnheader"), "Variant"), div(role("columnheader"), "Price"),
                        div(role("columnheader"), "Stock"), div(role("columnheader"), "SKU"),
                        div(role("columnheader"), "Barcode")));
    for (std::size_t i = 0; i < form_.variants.size(); ++i) {
      const VariantRow& row = form_.variants[i];
      // Makes the input handler for one text field of row i. The pointer to member picks the
      // field, so price, stock, SKU and barcode share one bounds check against rows that were
      // regenerated since.
      auto edit = [this, i](std::string VariantRow::*field) {
        return onInput([this, i, field](const Event& e) {
          if (i < form_.variants.size()) form_.variants[i].*field = e.value;
        });
      };
      std::string base = "pf-variant-" + std::to_string(i);
      // A signed copy of the position, because wedgeTarget_ also takes negative values.
      int index = static_cast<int>(i);
      // An empty price shows the product's own price as placeholder, or 0.00 when that is empty
      // too; the row's stored price stays empty. Focusing a barcode field records its row in
      // wedgeTarget_.
      rows.append(
          div(cls("pf-variant-row"), role("row"), ariaLabel(row.name),
              div(cls("pf-variant-name truncate"), role("rowheader"), row.name),
              div(role("cell"), input(cls("input"), id(base + "-price"), inputMode("decimal"),
                                      ariaLabel(row.name + " price"), value(row.price),
                                      placeholder(form_.price.empty() ? "0.00" : form_.price),
                                      edit(&VariantRow::price))),
              div(role("cell"), input(cls("input"), id(base + "-stock"), inputMode("numeric"),
                                      ariaLabel(row.name + " stock"), value(row.stock),
                                      edit(&VariantRow::stock))),
              div(role("cell"), input(cls("input"), id(base + "-sku"), ariaLabel(row.name + " SKU"),
                                      value(row.sku), edit(&VariantRow::sku))),
              div(role("cell"), cls("row gap-xs"),
                  input(cls("input grow"), id(base + "-barcode"), ariaLabel(row.name + " barcode"),
                        value(row.barcode), forceValue(), edit(&VariantRow::barcode),
                        onFocus([this, index](const Event&) { wedgeTarget_ = index; }),
                        onBlur([this, index](const Event&) {
                          // Only the row that still holds the target gives it up. If row 2 took
                          // the focus before row 1's blur is handled, the target is already 2 and
                          // must stay.
                          if (wedgeTarget_ == index) wedgeTarget_ = -2;
                        })),
                  button(cls("btn btn-secondary btn-icon"),
                         ariaLabel("Scan barcode for " + row.name), iconNode("barcode-outline"),
                         onClick([this, index] { spawn(scanWithCameraInto(index)); })))));
    }
    body.append(div(cls("column gap-xs"),
                    span(cls("muted text-sm"), variantCountText(form_.variants.size())),
                    std::move(rows)));
  }
  return card("Variants", std::move(body));
}

} // namespace vx::products
