/*
 * Translates document settings and custom blocks between C++ structs and their stored JSON. Tables
 * pair each JSON key with a struct member, and the same table serves both directions, so a row
 * added to one is read by overlay and written by settingsToJson. Reading is forgiving: a missing
 * key or a value of the wrong type leaves the member as it was, which is how defaults survive
 * under partial stored settings. Blocks are looser, keeping their fields as raw JSON that the
 * typed getters check at each read. The tables are constant, so calls share no changing state.
 */
#include "ui/printing/documents/document_settings.h"

#include <array>
#include <string_view>
#include <utility>
#include <variant>

namespace vx::documents {

using nlohmann::json;

namespace {

// One stored key and the member it fills.
template <class S> struct Field {
  const char* key;
  // A member must be exactly a string, bool or double to go in a table. Whole-number settings such
  // as pixel sizes are therefore held as double, and enums go through Choice instead.
  std::variant<std::string S::*, bool S::*, double S::*> member;
};

// One stored key whose text is one of a fixed set of choices.
template <class S, class E, std::size_t N> struct Choice {
  const char* key;
  E S::*member;
  std::array<std::pair<std::string_view, E>, N> values;
};

// Changes only the members whose key is present with the right type. Stored {"body_size_px": 13,
// "show_logo": "no"} sets the size to 13 and leaves showLogo alone, because "no" is not a boolean.
// A stored null also counts as a wrong type and does not reset the member.
template <class S, std::size_t N>
void overlayFields(S& section, const json& stored, const std::array<Field<S>, N>& fields) {
  if (!stored.is_object()) return;
  for (const auto& field : fields) {
    auto it = stored.find(field.key);
    if (it == stored.end()) continue;
    // The visit recovers the member's type, and the constexpr branches compile just the matching
    // check and read for it.
    std::visit(
        [&](auto member) {
          using T = std::remove_reference_t<decltype(section.*member)>;
          if constexpr (std::is_same_v<T, std::string>) {
            if (it->is_string()) section.*member = it->template get<std::string>();
          } else if constexpr (std::is_same_v<T, bool>) {
            if (it->is_boolean()) section.*member = it->template get<bool>();
          } else {
            // is_number takes integers as well as fractions, so a stored 13 and 13.0 both fill the
            // double.
            if (it->is_number()) section.*member = it->template get<double>();
          }
        },
        field.member);
  }
}

// Writes every row of the table, even values equal to the defaults, so stored settings stay fixed
// if the defaults change later. The second template argument appears in no parameter, which is why
// callers have to spell it out.
template <class S, std::size_t N> json fieldsToJson(const S& section, const auto& fields) {
  json out = json::object();
  for (const auto& field : fields) {
    std::visit([&](auto member) { out[field.key] = section.*member; }, field.member);
  }
  return out;
}

// The text must match a name exactly, case included: "A4" does not select "a4" and the earlier
// choice stays.
template <class S, class E, std::size_t N>
void overlayChoice(S& section, const json& stored, const Choice<S, E, N>& choice) {
  if (!stored.is_object()) return;
  auto it = stored.find(choice.key);
  if (it == stored.end() || !it->is_string()) return;
  // get_ref reads the string without copying it and throws on any other type, so the is_string
  // check above has to come first.
  const auto& text = it->template get_ref<const std::string&>();
  for (const auto& [name, value] : choice.values) {
    if (name == text) section.*choice.member = value;
  }
}

// Looks the name up from the value. A value absent from the table writes no key, and reading the
// result back would then keep the default, so a new enum value needs a row in its Choice.
template <class S, class E, std::size_t N>
void choiceToJson(json& out, const S& section, const Choice<S, E, N>& choice) {
  for (const auto& [name, value] : choice.values) {
    if (value == section.*choice.member) out[choice.key] = std::string(name);
  }
}

using B = BrandingSettings;
// The size has to equal the number of rows: one row too few leaves a null key, which the lookup in
// overlayFields would dereference. The language is not in this table, so overlay and
// settingsToJson each handle it by hand.
const std::array<Field<B>, 15> brandingFields = {{
    {"accent_color", &B::accentColor},
    {"text_color", &B::textColor},
    {"muted_color", &B::mutedColor},
    {"border_color", &B::borderColor},
    {"table_header_bg", &B::tableHeaderBg},
    {"section_bg", &B::sectionBg},
    {"show_logo", &B::showLogo},
    {"logo_max_width_px", &B::logoMaxWidthPx},
    {"logo_max_height_px", &B::logoMaxHeightPx},
    {"font_family", &B::fontFamily},
    {"body_size_px", &B::bodySizePx},
    {"heading_size_px", &B::headingSizePx},
    {"totals_size_px", &B::totalsSizePx},
    {"label_letter_spacing_px", &B::labelLetterSpacingPx},
    {"page_margin_mm", &B::pageMarginMm},
}};
// The names here are what stored settings contain. Renaming one makes settings saved under the old
// name fall back to the default.
const Choice<B, LogoStyle, 2> logoStyleChoice{
    "logo_style",
    &B::logoStyle,
    {{{"square", LogoStyle::square}, {"horizontal", LogoStyle::horizontal}}}};
const Choice<B, LogoAlign, 2> logoAlignChoice{
    "logo_align", &B::logoAlign, {{{"left", LogoAlign::left}, {"center", LogoAlign::center}}}};
const Choice<B, HeadingWeight, 3> headingWeightChoice{"heading_weight",
                                                      &B::headingWeight,
                                                      {{{"regular", HeadingWeight::regular},
                                                        {"semibold", HeadingWeight::semibold},
                                                        {"bold", HeadingWeight::bold}}}};
const Choice<B, PaperSize, 3> paperSizeChoice{
    "paper_size",
    &B::paperSize,
    {{{"a4", PaperSize::a4}, {"letter", PaperSize::letter}, {"receipt", PaperSize::receipt}}}};

using H = HeaderSettings;
const std::array<Field<H>, 9> headerFields = {{
    {"tagline", &H::tagline},
    {"title_size_px", &H::titleSizePx},
    {"document_title", &H::documentTitle},
    {"show_store_name", &H::showStoreName},
    {"show_store_address", &H::showStoreAddress},
    {"show_store_contact", &H::showStoreContact},
    {"show_document_number", &H::showDocumentNumber},
    {"show_document_date", &H::showDocumentDate},
    {"show_status_badge", &H::showStatusBadge},
}};
const Choice<H, HeaderLayout, 3> layoutChoice{"layout",
                                              &H::layout,
                                              {{{"split", HeaderLayout::split},
                                                {"stacked", HeaderLayout::stacked},
                                                {"centered", HeaderLayout::centered}}}};
const Choice<H, LogoPosition, 3> logoPositionChoice{"logo_position",
                                                    &H::logoPosition,
                                                    {{{"left", LogoPosition::left},
                                                      {"center", LogoPosition::center},
                                                      {"right", LogoPosition::right}}}};

using C = CustomerSettings;
const std::array<Field<C>, 4> customerFields = {{
    {"show_billing_address", &C::showBillingAddress},
    {"show_shipping_address", &C::showShippingAddress},
    {"show_email", &C::showEmail},
    {"show_phone", &C::showPhone},
}};

using L = LineItemSettings;
const std::array<Field<L>, 6> lineItemFields = {{
    {"show_sku", &L::showSku},
    {"show_variant", &L::showVariant},
    {"show_line_number", &L::showLineNumber},
    {"show_unit_price", &L::showUnitPrice},
    {"show_amount", &L::showAmount},
    {"show_product_image", &L::showProductImage},
}};

using T = TotalsSettings;
const std::array<Field<T>, 6> totalsFields = {{
    {"show_subtotal", &T::showSubtotal},
    {"show_shipping", &T::showShipping},
    {"show_tax", &T::showTax},
    {"show_discount", &T::showDiscount},
    {"show_service_fee", &T::showServiceFee},
    {"show_payment_method", &T::showPaymentMethod},
}};

// The days are read like any other number and held as a double, so a stored fraction is not
// rounded here.
const std::array<Field<QuotationSettings>, 1> quotationFields = {{
    {"validity_days", &QuotationSettings::validityDays},
}};
const std::array<Field<InvoiceSettings>, 1> invoiceFields = {{
    {"payment_terms", &InvoiceSettings::paymentTerms},
}};

using M = ManifestSettings;
const std::array<Field<M>, 8> manifestFields = {{
    {"rider_name", &M::riderName},
    {"rider_phone", &M::riderPhone},
    {"show_phone_column", &M::showPhoneColumn},
    {"show_address_column", &M::showAddressColumn},
    {"show_cod_column", &M::showCodColumn},
    {"show_delivery_fee_column", &M::showDeliveryFeeColumn},
    {"show_signature_column", &M::showSignatureColumn},
    {"show_items_column", &M::showItemsColumn},
}};

using F = FooterSettings;
const std::array<Field<F>, 3> footerFields = {{
    {"show_thank_you", &F::showThankYou},
    {"thank_you_message", &F::thankYouMessage},
    {"show_help_line", &F::showHelpLine},
}};

} // namespace

// Returns an empty string for a missing field and for one that is not text: an account_number
// stored as the number 12345 reads as empty, not as "12345".
std::string Block::text(const char* field) const {
  if (!fields.is_object()) return {};
  auto it = fields.find(field);
  return it != fields.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Only a real JSON boolean counts; 0, 1 or "false" give the fallback. Renderers pass true as the
// fallback for show_ flags, so a block stored without them shows everything.
bool Block::flag(const char* field, bool fallback) const {
  if (!fields.is_object()) return fallback;
  auto it = fields.find(field);
  return it != fields.end() && it->is_boolean() ? it->get<bool>() : fallback;
}

// Does no range check; a caller that needs limits applies them itself, as the spacer does.
double Block::number(const char* field, double fallback) const {
  if (!fields.is_object()) return fallback;
  auto it = fields.find(field);
  return it != fields.end() && it->is_number() ? it->get<double>() : fallback;
}

void overlay(BrandingSettings& s, const json& stored) {
  overlayFields(s, stored, brandingFields);
  overlayChoice(s, stored, logoStyleChoice);
  overlayChoice(s, stored, logoAlignChoice);
  overlayChoice(s, stored, headingWeightChoice);
  overlayChoice(s, stored, paperSizeChoice);
  // The helpers above return early on a non-object only for themselves, so the check is repeated
  // before this lookup. Unlike the choices, any text is accepted as a language.
  if (stored.is_object()) {
    auto it = stored.find("language");
    if (it != stored.end() && it->is_string()) s.language = it->get<std::string>();
  }
}
void overlay(HeaderSettings& s, const json& stored) {
  overlayFields(s, stored, headerFields);
  overlayChoice(s, stored, layoutChoice);
  overlayChoice(s, stored, logoPositionChoice);
}
// Sections without enum members need only their table. These overlays also ignore a null or other
// non-object value, so hydrateSettings can pass them a missing section unchecked.
void overlay(CustomerSettings& s, const json& stored) {
  overlayFields(s, stored, customerFields);
}
void overlay(LineItemSettings& s, const json& stored) {
  overlayFields(s, stored, lineItemFields);
}
void overlay(TotalsSettings& s, const json& stored) {
  overlayFields(s, stored, totalsFields);
}
void overlay(QuotationSettings& s, const json& stored) {
  overlayFields(s, stored, quotationFields);
}
void overlay(InvoiceSettings& s, const json& stored) {
  overlayFields(s, stored, invoiceFields);
}
void overlay(ManifestSettings& s, const json& stored) {
  overlayFields(s, stored, manifestFields);
}
void overlay(FooterSettings& s, const json& stored) {
  overlayFields(s, stored, footerFields);
}

// The id and kind are written last, so they win over fields that happen to use the same names.
// Fields that are not an object are stored as if there were none.
json blockToJson(const Block& block) {
  json out = block.fields.is_object() ? block.fields : json::object();
  out["id"] = block.id;
  out["kind"] = block.kind;
  return out;
}

// Only a non-object is refused. A block without a usable id or kind is still returned with that
// member empty, and renderBlock prints nothing for an empty kind.
std::optional<Block> blockFromJson(const json& stored) {
  if (!stored.is_object()) return std::nullopt;
  Block block;
  block.fields = stored;
  if (auto it = stored.find("id"); it != stored.end() && it->is_string()) {
    block.id = it->get<std::string>();
  }
  // "kind" comes first and "type" is tried only when "kind" is missing or not text; the break
  // keeps "type" from overwriting it.
  for (const char* key : {"kind", "type"}) {
    auto it = stored.find(key);
    if (it != stored.end() && it->is_string()) {
      block.kind = it->get<std::string>();
      break;
    }
  }
  // Removes the three keys even when their values were unusable, so they are not held twice.
  // {"id": "a", "type": "note", "title": "Hi"} gives id "a", kind "note" and fields {"title":
  // "Hi"}; blockToJson later writes that kind under "kind", not "type".
  block.fields.erase("id");
  block.fields.erase("kind");
  block.fields.erase("type");
  return block;
}

// Uses the section names that hydrateSettings looks up, so its output can be stored and laid over
// the defaults again.
json settingsToJson(const Settings& s) {
  json out = json::object();
  json branding = fieldsToJson<B, 15>(s.branding, brandingFields);
  choiceToJson(branding, s.branding, logoStyleChoice);
  choiceToJson(branding, s.branding, logoAlignChoice);
  choiceToJson(branding, s.branding, headingWeightChoice);
  choiceToJson(branding, s.branding, paperSizeChoice);
  branding["language"] = s.branding.language;
  out["branding"] = std::move(branding);

  json header = fieldsToJson<H, 9>(s.header, headerFields);
  choiceToJson(header, s.header, layoutChoice);
  choiceToJson(header, s.header, logoPositionChoice);
  out["header"] = std::move(header);

  out["customer"] = fieldsToJson<C, 4>(s.customer, customerFields);
  out["line_items"] = fieldsToJson<L, 6>(s.lineItems, lineItemFields);
  out["totals"] = fieldsToJson<T, 6>(s.totals, totalsFields);
  // An empty optional section gets no key at all. On reading, hydrateSettings then keeps whatever
  // the kind's defaults have for it.
  if (s.quotation) {
    out["quotation"] = fieldsToJson<QuotationSettings, 1>(*s.quotation, quotationFields);
  }
  if (s.invoice) out["invoice"] = fieldsToJson<InvoiceSettings, 1>(*s.invoice, invoiceFields);
  if (s.manifest) out["manifest"] = fieldsToJson<M, 8>(*s.manifest, manifestFields);
  // Starts as an explicit array so that no blocks is written as [] and not null. hydrateSettings
  // replaces the default blocks only for an array, so a null would bring them back.
  json blocks = json::array();
  for (const auto& block : s.blocks)
    blocks.push_back(blockToJson(block));
  out["blocks"] = std::move(blocks);
  out["footer"] = fieldsToJson<F, 3>(s.footer, footerFields);
  return out;
}

} // namespace vx::documents
