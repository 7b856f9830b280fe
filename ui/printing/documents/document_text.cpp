/*
 * Turns amounts, dates and address records into the text and HTML pieces that documents are put
 * together from. The amount and date functions return plain strings, while the two address
 * functions read a JSON record field by field and append each non-empty line as its own div. The
 * line order is fixed by the code, whatever the order of keys in the record.
 */
#include "ui/printing/documents/document_text.h"

#include "ui/printing/documents/record_fields.h"

#include <cmath>
#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace vx::documents {

using nlohmann::json;
using namespace html;

std::string esc(std::string_view text) {
  return html::escape(text);
}

std::string money(double value, std::string_view currency) {
  // NaN and infinity become 0 ahead of both the formatter and the rounding below, so neither can
  // reach the page.
  if (!std::isfinite(value)) value = 0;
  if (currency.empty()) currency = "KES";
  // A name before :: is looked up among namespaces and types only, so this reaches the money
  // namespace although the function has the same name.
  if (auto text = money::formatCurrency(value, currency, 0, 2)) return *text;
  double rounded = std::round(value);
  if (rounded == 0) rounded = 0; // no "-0"
  return fmt::format("{} {:.0f}", currency, rounded);
}

std::string formatDate(std::string_view iso) {
  if (iso.empty()) return {};
  return money::formatDayMonthYear(iso);
}

std::string formatDate(money::EpochMillis ms) {
  return money::formatDayMonthYear(ms);
}

Node addressBlock(const json& address) {
  std::vector<std::string> lines;
  if (address.is_object()) {
    std::string name = displayTextOf(address, "full_name");
    if (name.empty()) name = fullName(address);
    // Some lines accept two spellings of a key: a city Nairobi with province "Nairobi County" and
    // zip "00100" gives "Nairobi, Nairobi County, 00100".
    lines = {
        name,
        firstTextOf(address, {"address_line_1", "address1"}),
        firstTextOf(address, {"address_line_2", "address2"}),
        joinNonEmpty({displayTextOf(address, "city"), firstTextOf(address, {"state", "province"}),
                      firstTextOf(address, {"postal_code", "zip"})},
                     ", "),
        displayTextOf(address, "country"),
        displayTextOf(address, "phone"),
    };
    if (std::string pin = displayTextOf(address, "tax_id"); !pin.empty()) {
      lines.push_back("KRA PIN: " + pin);
    }
  }
  Node block = div(cls("address"));
  bool any = false;
  for (auto& line : lines) {
    if (line.empty()) continue;
    block.append(div(std::move(line)));
    any = true;
  }
  // With no line written the block is dropped for a dash, so the place on the sheet is not left
  // blank.
  if (!any) return div(cls("address muted"), "\u2014");
  return block;
}

Node sellerAddress(const json& store, SellerAddressFlags flags) {
  const json& locations = fieldOf(store, "locations");
  const json& location =
      locations.is_array() && !locations.empty() ? locations.front() : fieldOf(store, "");
  Node block = div(cls("seller"));
  // Skips empty text, so the calls below can pass a field without checking it first.
  auto line = [&](std::string text, const char* klass = nullptr) {
    if (text.empty()) return;
    block.append(klass ? div(cls(klass), std::move(text)) : div(std::move(text)));
  };
  if (flags.includeName) line(displayTextOf(store, "store_name"), "store-name");
  if (flags.includeAddress) {
    line(displayTextOf(location, "address"));
    line(joinNonEmpty({displayTextOf(location, "city"), displayTextOf(location, "country")}, ", "));
  }
  if (flags.includeContact) {
    line(firstTextOf(store, {"business_email", "email"}));
    line(displayTextOf(store, "phone"));
  }
  if (std::string pin = displayTextOf(store, "tax_id"); !pin.empty()) line("KRA PIN: " + pin);
  return block;
}

} // namespace vx::documents
