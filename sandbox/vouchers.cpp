/*
 * Decides whether a seller's voucher applies to an order and how many cents it takes off. The
 * checks run in a fixed order, and the first to fail returns a status and a message for the buyer.
 * Only a voucher that passes them all has its discount worked out. The usage count is compared
 * here but not raised.
 */
#include "sandbox/vouchers.h"

#include "sandbox/core.h"
#include "sandbox/http_util.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fmt/format.h>

namespace vx::sandbox {
namespace {

std::string upperCase(std::string text) {
  for (char& c : text)
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// Missing or non-numeric fields give 0, which checkVoucher takes as no usage limit, no minimum and
// no cap.
double number(const json& v, const char* key) {
  auto it = v.find(key);
  return it != v.end() && it->is_number() ? it->get<double>() : 0.0;
}

VoucherCheck refuse(int status, std::string error) {
  VoucherCheck c;
  c.status = status;
  c.error = std::move(error);
  return c;
}

} // namespace

VoucherCheck checkVoucher(Core& core, const std::string& sellerId, const std::string& code,
                          std::int64_t subtotalCents) {
  // Both sides are put in upper case, so codes match whatever case they were typed or stored in.
  std::string wanted = upperCase(trimmed(code));
  if (wanted.empty()) return refuse(400, "Enter a code");
  auto vouchers = core.store->list("vouchers", sellerId);
  auto it = std::find_if(vouchers.begin(), vouchers.end(),
                         [&](const json& v) { return upperCase(textField(v, "code")) == wanted; });
  if (it == vouchers.end()) return refuse(404, "Invalid code");
  const json& v = *it;
  std::int64_t now = core.now();
  if (!v.value("is_active", true)) return refuse(400, "This code is not active");
  // A missing or unreadable date sets no bound, and the exact start and end moments are still
  // valid.
  if (auto from = millisFromIso(textField(v, "valid_from")); from && now < *from)
    return refuse(400, "This code is not active yet");
  if (auto until = millisFromIso(textField(v, "valid_until")); until && now > *until)
    return refuse(400, "This code has expired");
  double limit = number(v, "usage_limit");
  if (limit > 0 && number(v, "used_count") >= limit)
    return refuse(400, "This code has been used up");
  double minimum = number(v, "min_order_value");
  if (static_cast<double>(subtotalCents) < minimum)
    return refuse(400, fmt::format("Spend at least KES {:.0f} to use this code", minimum / 100));

  std::string type = textField(v, "discount_type");
  double value = number(v, "discount_value");
  double discount = 0;
  if (type == "percentage") {
    // Halves round up: 10 percent of 12345 cents is 1234.5 and gives 1235, which a max_discount of
    // 1000 then cuts to 1000.
    discount = std::round(static_cast<double>(subtotalCents) * std::clamp(value, 0.0, 100.0) / 100);
    double cap = number(v, "max_discount");
    if (cap > 0) discount = std::min(discount, cap);
  } else if (type == "fixed_amount") {
    discount = std::max(0.0, value);
  }
  VoucherCheck ok;
  ok.ok = true;
  ok.status = 200;
  // The discount cannot exceed the order: 500 cents off a subtotal of 300 gives 300.
  ok.discountCents =
      std::min(static_cast<std::int64_t>(discount), std::max<std::int64_t>(0, subtotalCents));
  ok.voucher = v;
  return ok;
}

} // namespace vx::sandbox
