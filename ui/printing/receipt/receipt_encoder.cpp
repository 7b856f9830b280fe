/*
 * Turns a sale into the ESC/POS byte stream of one receipt. encodeReceipt() settles the column
 * count and currency once, then lets the section functions append to a shared ReceiptBytes in
 * print order. Text from records passes through printableText() as UTF-32, is laid out in that
 * form, and becomes UTF-8 when it is appended. Bold and double size are printer state that lasts
 * until changed, so a section that turns them on turns them off again before it returns.
 */
#include "ui/printing/receipt/receipt_encoder.h"

#include "ui/printing/receipt/receipt_layout.h"
#include "ui/printing/receipt/receipt_text.h"

#include <charconv>
#include <cmath>
#include <span>
#include <string>
#include <string_view>

namespace vx::printing {
namespace {

using layout::centre;
using layout::row;
using layout::rule;
using layout::wrap;

constexpr std::size_t kTypicalReceiptBytes = 1024;
constexpr std::size_t kOrderNumberFromId = 8;
constexpr std::u32string_view kVariantIndent = U"  ";

class ReceiptBytes {
public:
  ReceiptBytes() { bytes_.reserve(kTypicalReceiptBytes); }

  void command(std::span<const std::uint8_t> command) {
    bytes_.insert(bytes_.end(), command.begin(), command.end());
  }
  // Does no wrapping of its own, so callers fit the text to the width first.
  void line(std::u32string_view text) {
    appendUtf8(bytes_, text);
    bytes_.push_back(escpos::kLineFeed);
  }
  void blankLine() { bytes_.push_back(escpos::kLineFeed); }
  // Moves the buffer out, so it must be the last call on the object.
  EscposBytes take() { return std::move(bytes_); }

private:
  EscposBytes bytes_;
};

// Text the encoder formats itself (amounts, dates) takes the same road as text from records.
std::u32string fromUtf8(std::string_view text) {
  return printableText(text);
}

// A number as the web view writes it ("2", "1.5"), for quantities.
std::u32string numberText(double x) {
  if (x == 0) return U"0"; // negative zero too
  char buffer[64];
  const double magnitude = std::fabs(x);
  // Plain digits are used from 1e-6 up to, but not including, 1e21, and the exponent form outside
  // that range. Without a precision to_chars gives the shortest text that reads back as the same
  // double, which fits the 64 bytes.
  const auto format = magnitude >= 1e-6 && magnitude < 1e21 ? std::chars_format::fixed
                                                            : std::chars_format::scientific;
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, x, format).ptr;
  std::string text(buffer, end);
  // Exponents without leading zeros: 1e-7, not 1e-07.
  if (const auto e = text.find('e'); e != std::string::npos && e + 2 < text.size()) {
    // Starts past the 'e' and its sign and stops before the last digit: in 1e-07 one zero goes.
    std::size_t digits = e + 2;
    while (digits + 1 < text.size() && text[digits] == '0')
      text.erase(digits, 1);
  }
  return fromUtf8(text);
}

// NaN and infinities become 0, so such an amount prints as zero instead of as non-numeric text.
double finiteOrZero(double x) {
  return std::isfinite(x) ? x : 0;
}

class Formatter {
public:
  explicit Formatter(std::u32string currency) : currency_(std::move(currency)) {}

  // "KES 1,234.50"
  std::u32string money(double amount) const {
    std::u32string out = currency_;
    out += U' ';
    out += fromUtf8(money::formatNumber(finiteOrZero(amount), 2, 2));
    return out;
  }

private:
  std::u32string currency_;
};

std::u32string currencyOf(const ReceiptOrder& order, const ReceiptStore& store) {
  if (!order.currency.empty()) return printableText(order.currency);
  if (!store.currency.empty()) return printableText(store.currency);
  return U"KES";
}

// Without an order number the last eight characters of the id are used in upper case, so
// abc123def456 prints as 23DEF456; a shorter id is used whole.
std::u32string orderNumberOf(const ReceiptOrder& order) {
  if (!order.orderNumber.empty()) return printableText(order.orderNumber);
  const std::u32string id = printableText(order.id);
  // Capping at the id's size keeps the subtraction below from wrapping around.
  const std::size_t keep = std::min(id.size(), kOrderNumberFromId);
  return upperCase(std::u32string_view(id).substr(id.size() - keep));
}

std::u32string dateOf(const ReceiptOrder& order, money::EpochMillis now) {
  if (order.createdAt.empty()) return fromUtf8(money::formatShortDateTime(now));
  const std::string shown = money::formatShortDateTime(std::string_view(order.createdAt));
  // A date that cannot be read is printed as recorded rather than replaced by a wrong one.
  return shown.empty() ? printableText(order.createdAt) : fromUtf8(shown);
}

// A last name is used only together with a first name. With no first name the shipping name is
// taken, and if that is empty too, saleLines() leaves the row out.
std::u32string customerOf(const ReceiptOrder& order) {
  if (order.customerFirstName.empty()) return printableText(order.shippingFullName);
  std::u32string name = printableText(order.customerFirstName);
  if (!order.customerLastName.empty()) {
    name += U' ';
    name += printableText(order.customerLastName);
  }
  return name;
}

void merchantCopyBanner(ReceiptBytes& out, int width) {
  out.command(escpos::kAlignCentre);
  out.command(escpos::kBoldOn);
  out.line(U"** MERCHANT COPY **");
  out.line(U"keep for records");
  out.command(escpos::kBoldOff);
  out.line(rule(width));
}

// Ends by restoring left alignment, which the sale lines, items and totals rely on, as they never
// set it themselves.
void header(ReceiptBytes& out, const ReceiptStore& store, int width) {
  out.command(escpos::kAlignCentre);
  out.command(escpos::kDoubleSize);
  out.command(escpos::kBoldOn);
  // Each character is twice as wide: the name is wrapped to half the line, whole.
  auto name = wrap(printableText(store.storeName), width / 2, layout::LongWords::Break);
  if (name.empty()) name.push_back(U"Receipt");
  for (const auto& line : name)
    out.line(line);
  out.command(escpos::kBoldOff);
  out.command(escpos::kNormalSize);
  if (!store.phone.empty()) out.line(centre(printableText(store.phone), width));
  if (!store.businessEmail.empty()) out.line(centre(printableText(store.businessEmail), width));
  if (!store.taxId.empty()) out.line(centre(U"KRA PIN: " + printableText(store.taxId), width));
  out.blankLine();
  out.command(escpos::kAlignLeft);
}

void saleLines(ReceiptBytes& out, const ReceiptOrder& order, int width, money::EpochMillis now) {
  out.command(escpos::kBoldOn);
  out.line(row(U"Order", orderNumberOf(order), width));
  out.command(escpos::kBoldOff);
  out.line(row(U"Date", dateOf(order, now), width));
  if (const std::u32string customer = customerOf(order); !customer.empty())
    out.line(row(U"Customer", customer, width));
  if (!order.paymentMethod.empty())
    out.line(row(U"Payment", upperCase(printableText(order.paymentMethod)), width));
  out.line(rule(width));
}

void itemLines(ReceiptBytes& out, const ReceiptItem& item, const Formatter& format, int width) {
  for (const auto& line : wrap(item.title.empty() ? U"Item" : printableText(item.title), width))
    out.line(line);
  const std::string& variant = item.variantTitle.empty() ? item.variantName : item.variantTitle;
  if (!variant.empty()) {
    // Indented under the title, wrapped so that the indented lines still fit the paper.
    const int variantWidth = width - static_cast<int>(kVariantIndent.size());
    for (const auto& line : wrap(printableText(variant), variantWidth)) {
      std::u32string indented(kVariantIndent);
      indented += line;
      out.line(indented);
    }
  }
  // The line amount is worked out here from quantity and price: 2 at 210 shows KES 210.00 and KES
  // 420.00. Should the product overflow to infinity, money() prints it as zero.
  const double quantity = finiteOrZero(item.quantity);
  const double price = finiteOrZero(item.price);
  std::u32string label = U"  ";
  label += numberText(quantity);
  label += U" x ";
  label += format.money(price);
  out.line(row(label, format.money(quantity * price), width));
}

// Prints the order's own figures and adds nothing up. Optional rows vanish when the amount is zero
// or not finite, while TOTAL is printed even at zero.
void totals(ReceiptBytes& out, const ReceiptOrder& order, const Formatter& format, int width) {
  auto optional = [&](std::u32string_view label, double amount, std::u32string_view sign = U"") {
    amount = finiteOrZero(amount);
    if (amount == 0) return;
    std::u32string value(sign);
    value += format.money(amount);
    out.line(row(label, value, width));
  };
  optional(U"Subtotal", order.subtotal);
  // The sign goes before the currency, so a discount of 50 reads -KES 50.00.
  optional(U"Discount", order.discount, U"-");
  optional(U"Delivery", order.shippingCost);
  optional(U"Tax", order.tax);
  optional(U"Fees", order.serviceFee);

  out.command(escpos::kBoldOn);
  out.command(escpos::kDoubleSize);
  // Each character is printed twice as wide, so half as many fit.
  out.line(row(U"TOTAL", format.money(order.total), width / 2));
  out.command(escpos::kNormalSize);
  out.command(escpos::kBoldOff);
}

// Without a link from the order or the options the whole block is dropped, the eTIMS line
// included, even if the order has a unit number.
void qrBlock(ReceiptBytes& out, const ReceiptOrder& order, const ReceiptOptions& options,
             int width) {
  const std::string& url = order.etimsQrUrl.empty() ? options.fallbackQrUrl : order.etimsQrUrl;
  if (url.empty()) return;
  out.blankLine();
  out.command(escpos::kAlignCentre);
  EscposBytes data;
  appendUtf8(data, printableText(url));
  const std::uint8_t moduleSize = width == receiptLineWidth(58) ? 4 : 6;
  // A link too long for the command's length bytes cannot be a symbol; the rest still prints.
  if (const auto qr = escpos::qrCode(data, moduleSize)) out.command(*qr);
  out.blankLine();
  const std::u32string unit =
      order.etimsCuNumber.empty() ? U"pending" : printableText(order.etimsCuNumber);
  out.line(centre(U"eTIMS: " + unit, width));
}

void closing(ReceiptBytes& out, const ReceiptOrder& order, int width) {
  out.blankLine();
  // Set again here because qrBlock() may have returned early, leaving the left alignment from
  // header().
  out.command(escpos::kAlignCentre);
  out.line(centre(U"Thank you!", width));
  if (!order.notes.empty()) {
    for (const auto& line : wrap(printableText(order.notes), width))
      out.line(centre(line, width));
  }
}

} // namespace

// Only 58 selects 32 columns; every other value, zero included, gets 48.
int receiptLineWidth(int paperWidth) {
  return paperWidth == 58 ? 32 : 48;
}

EscposBytes encodeReceipt(const ReceiptOrder& order, const ReceiptStore& store,
                          const ReceiptOptions& options, money::EpochMillis now) {
  const int width = receiptLineWidth(options.paperWidth);
  const Formatter format(currencyOf(order, store));
  ReceiptBytes out;
  // Comes first because ESC @ resets the printer's modes, so settings left by an earlier job do
  // not carry over.
  out.command(escpos::kInitialise);
  if (options.merchantCopy) merchantCopyBanner(out, width);
  header(out, store, width);
  saleLines(out, order, width, now);
  for (const auto& item : order.items)
    itemLines(out, item, format, width);
  out.line(rule(width));
  totals(out, order, format, width);
  qrBlock(out, order, options, width);
  closing(out, order, width);
  // A merchant copy never opens the drawer, even when openDrawer is set. The kick precedes the
  // cut, which ends the stream.
  if (options.openDrawer && !options.merchantCopy) out.command(escpos::kDrawerKick);
  out.command(escpos::kCut);
  return out.take();
}

} // namespace vx::printing
