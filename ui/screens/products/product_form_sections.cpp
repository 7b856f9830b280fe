// The product form's simpler sections: title and description, pricing, more details, shipping,
// the search-engine listing, status and publishing.
#include "ui/core/api/requester.h"
#include "ui/core/session/auth_store.h"
#include "ui/screens/products/product_form_screen.h"
#include "ui/screens/products/product_text.h"
#include "ui/screens/products/product_widgets.h"

#include <cctype>

namespace vx::products {

using namespace html;
using nlohmann::json;

namespace {

// The title in lower case with each run of white space made "-"; "product" when empty.
std::string productSlug(const std::string& title) {
  std::string out;
  // White space is only remembered here and written as one dash ahead of the next character.
  // Leading and trailing space therefore leaves no dash: "  Blue  Shirt " gives "blue-shirt".
  bool space = false;
  for (char c : title) {
    // The cast is needed because isspace and tolower are undefined for negative char values, which
    // bytes of non-ASCII text can be.
    if (std::isspace(static_cast<unsigned char>(c))) {
      space = true;
      continue;
    }
    if (space && !out.empty()) out += '-';
    space = false;
    out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return out.empty() ? "product" : out;
}

// The storefront's address: the store's handle under the storefront domain.
std::string storeAddress() {
  const json& seller = session::useAuthStore().state().seller;
  std::string handle;
  // The first key holding a non-empty string wins. With an empty "slug" and "duka" in
  // "store_slug", the handle is "duka"; values that are not strings are skipped.
  for (const char* key : {"slug", "store_slug", "subdomain"}) {
    if (seller.is_object() && seller.value(key, json()).is_string()) {
      handle = seller[key].get<std::string>();
      if (!handle.empty()) break;
    }
  }
  if (handle.empty()) handle = "your-store";
  std::string suffix = api::storefrontDomainSuffix();
  // The default must be filled in before front() is read, which is undefined on an empty string.
  // The next line adds a missing leading dot, so that handle and domain do not run together.
  if (suffix.empty()) suffix = ".vendrix.shop";
  if (suffix.front() != '.') suffix = "." + suffix;
  return handle + suffix + "/products/";
}

// Shared options for the money and weight fields. The form keeps what was typed as text;
// pricingCard turns it into numbers only to work out the discount.
FieldOptions decimalField(std::string placeholderText = "0.00") {
  FieldOptions o;
  o.inputMode = "decimal";
  o.placeholder = std::move(placeholderText);
  return o;
}

} // namespace

Node ProductFormScreen::titleCard() {
  // The editor's callback replaces only the markup of form_.description. That is the string
  // described() compares, so the search preview picks up an edit on its next render.
  return section(cls("card pf-card column gap-md"), ariaLabel("Product details"),
                 textField(
                     "pf-title", "Title", form_.title,
                     [this](const std::string& v) { form_.title = v; },
                     [] {
                       FieldOptions o;
                       o.placeholder = "Short sleeve t-shirt";
                       return o;
                     }()),
                 descriptionEditor_.render(
                     {"pf-description", "Description",
                      [this](std::string markup) { form_.description.markup = std::move(markup); }},
                     form_.description));
}

Node ProductFormScreen::pricingCard() {
  // Worked out again on every render from the text as typed. The pill appears only when percentOff
  // gives a value; otherwise an empty node takes its place.
  auto off = percentOff(readAmount(form_.price), readAmount(form_.compareAt));
  return card("Pricing",
              div(cls("column gap-md"),
                  div(cls("pf-grid-3"),
                      textField(
                          "pf-price", "Price", form_.price,
                          [this](const std::string& v) { form_.price = v; }, decimalField()),
                      textField(
                          "pf-compare-at", "Compare-at price", form_.compareAt,
                          [this](const std::string& v) { form_.compareAt = v; }, decimalField()),
                      textField(
                          "pf-cost", "Cost per item", form_.costPrice,
                          [this](const std::string& v) { form_.costPrice = v; }, decimalField())),
                  switchRow(
                      "Tax inclusive", form_.taxInclusive,
                      [this](bool on) { form_.taxInclusive = on; }, "Prices include VAT")),
              off ? span(cls("pill pill-success"), std::to_string(*off) + "% off") : Node());
}

Node ProductFormScreen::detailsCard() {
  // Depends on whether variant rows exist, not on the variantsOn switch. While they do, the
  // product's own SKU and barcode fields give way to a hint, but their values stay in form_.
  const bool variants = !form_.variants.empty();
  // Built on every render, but placed in the card only when there are no variants.
  Node barcode =
      div(cls("row gap-sm align-end"),
          div(cls("grow"), textField(
                               "pf-barcode", "Barcode (ISBN, UPC, GTIN, etc.)", form_.barcode,
                               [this](const std::string& v) { form_.barcode = v; },
                               [this] {
                                 // The focus points the hardware scanner at this field.
                                 FieldOptions o;
                                 o.forced = true;
                                 o.focus = [this] { wedgeTarget_ = -1; };
                                 o.blur = [this] {
                                   // Clears the target only if it is still this field. Should
                                   // another barcode field take the focus and set its own index
                                   // before this blur arrives, that index must survive, or the
                                   // hardware scanner would be switched off.
                                   if (wedgeTarget_ == -1) wedgeTarget_ = -2;
                                 };
                                 return o;
                               }())),
          button(cls("btn btn-secondary btn-icon"), ariaLabel("Scan barcode"),
                 iconNode("barcode-outline"), onClick([this] { spawn(scanWithCameraInto(-1)); })));
  // The backorder switch shows only while inventory is tracked. Hiding it leaves allowBackorder as
  // it was.
  return card("More details",
              div(cls("column gap-md"),
                  variants
                      ? p(cls("hint"), "Each variant has its own SKU and barcode (see Variants).")
                      : div(cls("pf-grid-2"),
                            textField("pf-sku", "SKU (Stock Keeping Unit)", form_.sku,
                                      [this](const std::string& v) { form_.sku = v; }),
                            std::move(barcode)),
                  textField(
                      "pf-hs-code", "KRA HS Code", form_.kraHsCode,
                      [this](const std::string& v) { form_.kraHsCode = upperCase(v); },
                      [] {
                        FieldOptions o;
                        o.forced = true;
                        o.hint = "Required for eTIMS fiscalization under the Finance Act 2026. "
                                 "Leave blank to use the general goods classification.";
                        return o;
                      }()),
                  when(inventoryTracked_,
                       switchRow("Continue selling when out of stock", form_.allowBackorder,
                                 [this](bool on) { form_.allowBackorder = on; }))));
}

Node ProductFormScreen::shippingCard() {
  Node unitSelect = select(cls("input pf-unit"), id("pf-weight-unit"), ariaLabel("Weight unit"),
                           onChange([this](const Event& e) {
                             // A name that weightUnitNamed does not recognise leaves the unit
                             // unchanged. The option values below come from weightUnitName, so the
                             // two functions have to agree on the names.
                             if (auto unit = weightUnitNamed(e.value)) form_.weightUnit = *unit;
                           }));
  for (WeightUnit unit : kWeightUnits) {
    std::string name(weightUnitName(unit));
    unitSelect.append(option(value(name), selected(unit == form_.weightUnit), name));
  }
  // Turning off "physical product" only hides the weight and its unit. Both stay in form_ and are
  // there again when the switch is turned back on.
  return card("Shipping",
              div(cls("column gap-md"),
                  switchRow("This is a physical product", form_.physical,
                            [this](bool on) { form_.physical = on; }),
                  when(form_.physical,
                       div(cls("row gap-sm align-end"),
                           div(cls("grow"), textField(
                                                "pf-weight", "Weight", form_.weight,
                                                [this](const std::string& v) { form_.weight = v; },
                                                decimalField("0.0"))),
                           std::move(unitSelect)))));
}

Node ProductFormScreen::seoCard() {
  // The preview falls back from the SEO title to the product title and then to a fixed text. These
  // fallbacks are for display only and are not written to form_.seoTitle, so the edit field below
  // stays empty until someone types in it.
  std::string pageTitle = !form_.seoTitle.empty() ? form_.seoTitle
                          : !form_.title.empty()  ? form_.title
                                                  : "Page title";
  // A typed meta description wins; otherwise the cached plain text of the product description is
  // used. If both are empty, the preview leaves the line out.
  std::string description = !form_.seoDescription.empty() ? form_.seoDescription : described().text;
  Node body = div(cls("column gap-md"),
                  div(cls("pf-seo-preview column gap-2xs"), ariaLabel("Search engine preview"),
                      span(cls("pf-seo-title"), pageTitle),
                      span(cls("pf-seo-url"), storeAddress() + productSlug(form_.title)),
                      when(!description.empty(), span(cls("pf-seo-description"), description))));
  // The preview is shown either way; this flag only adds the two edit fields.
  if (seoOpen_) {
    body.append(textField(
        "pf-seo-title", "SEO title", form_.seoTitle,
        [this](const std::string& v) { form_.seoTitle = v; },
        [&] {
          // Unlike the input callbacks, this lambda runs at once during the render, so capturing
          // by reference is fine here.
          FieldOptions o;
          // The counter is information only: 12 characters show as "12/70", and the callback above
          // stores longer text as well. The meta description's count against 160 works the same
          // way.
          o.hint = std::to_string(characterCount(form_.seoTitle)) + "/70";
          return o;
        }()));
    body.append(div(cls("field"),
                    label(forId("pf-seo-description"), cls("label"), "Meta description"),
                    textarea(cls("input"), id("pf-seo-description"), form_.seoDescription,
                             onInput([this](const Event& e) { form_.seoDescription = e.value; })),
                    p(cls("hint"), std::to_string(characterCount(form_.seoDescription)) + "/160")));
  }
  return card(
      "Search engine listing", std::move(body),
      button(cls("btn btn-ghost btn-sm"), seoOpen_ ? "Hide" : "Edit",
             ariaLabel(seoOpen_ ? "Hide search engine listing" : "Edit search engine listing"),
             onClick([this] { seoOpen_ = !seoOpen_; })));
}

Node ProductFormScreen::statusCard() {
  Node picker = select(cls("input"), id("pf-status"), onChange([this](const Event& e) {
                         // Any value but "active" is stored as "draft". The options follow the
                         // same rule, so a form with some other status shows Draft, yet keeps that
                         // status until the picker is changed.
                         form_.status = e.value == "active" ? "active" : "draft";
                       }),
                       option(value("active"), selected(form_.status == "active"), "Active"),
                       option(value("draft"), selected(form_.status != "active"), "Draft"));
  return card("Status", div(cls("field"), label(forId("pf-status"), cls("sr-only"), "Status"),
                            std::move(picker)));
}

Node ProductFormScreen::publishingCard() {
  Node list = div(cls("column gap-xs"));
  for (const auto& c : kSalesChannels) {
    // Copied into a string and captured by value, because the switch callback runs after this loop
    // has ended.
    std::string key = c.key;
    bool on = std::find(form_.channels.begin(), form_.channels.end(), key) != form_.channels.end();
    list.append(switchRow(c.label, on, [this, key](bool now) {
      // Rebuilds the whole list in the order of kSalesChannels, whatever the order of clicks: with
      // only "wholesale" chosen, turning on "pos" gives "pos", "wholesale". Each key appears at
      // most once, and a key that is not in kSalesChannels is dropped at the first toggle.
      std::vector<std::string> next;
      for (const auto& ch : kSalesChannels) {
        // The toggled channel takes its new state; the others keep the state form_.channels has at
        // the time of the click, not at the time of the render.
        bool keep = std::string(ch.key) == key
                        ? now
                        : std::find(form_.channels.begin(), form_.channels.end(), ch.key) !=
                              form_.channels.end();
        if (keep) next.push_back(ch.key);
      }
      // Assigned only after the loop, which still reads the old list to decide what to keep.
      form_.channels = std::move(next);
    }));
  }
  // The caption counts the entries of form_.channels, so it follows a toggle on the next render.
  return card("Publishing", div(cls("column gap-sm"),
                                p(cls("muted text-sm"), channelsCaption(form_.channels.size())),
                                std::move(list)));
}

} // namespace vx::products
