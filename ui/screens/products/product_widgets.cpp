/*
 * Builds the small nodes that the product screens are put together from. The functions keep no
 * state: what is shown comes from the arguments, and user actions go back through the callbacks,
 * so the caller holds the value and passes it in again at the next render. Optional parts are left
 * out when their text is empty or their callback is unset.
 */
#include "ui/screens/products/product_widgets.h"

#include "ui/screens/products/product_form.h"
#include "ui/screens/products/product_list_model.h"

#include <nlohmann/json.hpp>

namespace vx::products {

using namespace html;

// The label element encloses the checkbox, so a click on the text or the hint toggles it as well.
// The callback gets the new state.
Node switchRow(const std::string& labelText, bool on, std::function<void(bool)> change,
               const std::string& hint, bool off) {
  return label(
      cls("pf-switch-row row gap-md between"),
      div(cls("column gap-2xs grow"), span(cls("medium"), labelText),
          when(!hint.empty(), span(cls("hint"), hint))),
      span(cls("pf-switch shrink-0"),
           input(type("checkbox"), role("switch"), ariaLabel(labelText), checked(on), disabled(off),
                 onChange([change = std::move(change)](const Event& e) { change(e.checked); })),
           span(cls("pf-switch-track"), attr("aria-hidden", "true"))));
}

// The callback receives the field's whole text at each input, not the typed difference.
Node textField(const std::string& fieldId, const std::string& labelText, const std::string& v,
               std::function<void(const std::string&)> change, const FieldOptions& o) {
  Node control = input(cls("input"), id(fieldId), type("text"), value(v),
                       onInput([change = std::move(change)](const Event& e) { change(e.value); }));
  if (!o.placeholder.empty()) control.append(placeholder(o.placeholder));
  if (!o.inputMode.empty()) control.append(inputMode(o.inputMode));
  if (o.forced) control.append(forceValue());
  if (o.readOnly) control.append(readOnly());
  // Zero, the default, means no limit.
  if (o.maxLength > 0) control.append(maxLength(o.maxLength));
  // An error shows twice: as this attribute on the control and as the alert paragraph below it.
  if (!o.error.empty()) control.append(attr("aria-invalid", "true"));
  // The callback is copied into the handler, since the options are often a temporary that ends
  // with the call.
  if (o.focus) control.append(onFocus([f = o.focus](const Event&) { f(); }));
  if (o.blur) control.append(onBlur([f = o.blur](const Event&) { f(); }));
  return div(cls("field"), label(forId(fieldId), cls("label"), labelText), std::move(control),
             when(!o.error.empty(), p(cls("field-error"), role("alert"), o.error)),
             when(!o.hint.empty(), p(cls("hint"), o.hint)));
}

Node card(const std::string& heading, Node body, Node headerExtra) {
  return section(
      cls("card pf-card column gap-md"), ariaLabel(heading),
      div(cls("row between gap-md"), h2(cls("pf-card-title"), heading), std::move(headerExtra)),
      std::move(body));
}

Node errorBanner(const std::string& text, std::function<void()> dismiss) {
  // Callers can pass their error text unconditionally; an empty one takes no space.
  if (text.empty()) return nothing();
  return div(cls("pf-banner pf-banner-error row gap-md between"), role("alert"),
             span(cls("grow"), text),
             button(cls("btn btn-ghost btn-sm btn-icon"), ariaLabel("Dismiss"), iconNode("close"),
                    onClick(std::move(dismiss))));
}

Node noticeBanner(const std::string& titleText, const std::string& body,
                  std::function<void()> dismiss, const std::string& tone) {
  // The tone becomes part of a class name: "info" gives pf-banner-info.
  return div(cls("pf-banner pf-banner-" + tone + " row gap-md between align-start"), role("status"),
             div(cls("column gap-2xs grow"), strong(titleText), when(!body.empty(), span(body))),
             button(cls("btn btn-ghost btn-sm btn-icon"), ariaLabel("Dismiss notice"),
                    iconNode("close"), onClick(std::move(dismiss))));
}

Node statusBadge(const std::string& status) {
  // An unknown status gets the plain pill without a colour.
  std::string tone = status == "active"     ? "pill-success"
                     : status == "draft"    ? "pill-info"
                     : status == "archived" ? "pill-warning"
                                            : "";
  return span(cls("pill " + tone), statusLabel(status));
}

Node productThumb(const nlohmann::json& product, const std::string& extraClass) {
  std::string url;
  // The first image wins, then the thumbnail, then the icon. An images field that is missing,
  // empty or not an array is passed over.
  if (auto images = product.find("images");
      images != product.end() && images->is_array() && !images->empty())
    url = imageUrlOf((*images)[0]);
  // The contains check is required: operator[] on a const json object must not be used with a
  // missing key.
  if (url.empty() && product.contains("thumbnail")) url = imageUrlOf(product["thumbnail"]);
  if (url.empty())
    return span(cls("pf-thumb pf-thumb-empty " + extraClass), attr("aria-hidden", "true"),
                iconNode("image-outline", "subtle"));
  // The empty alt text marks the picture as decoration for screen readers.
  return img(cls("pf-thumb " + extraClass), src(url), attr("alt", ""), attr("loading", "lazy"));
}

} // namespace vx::products
