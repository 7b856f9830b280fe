#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

namespace vx::sandbox {

class Core;

// The outcome of checking a voucher code against a subtotal (both in cents).
struct VoucherCheck {
  bool ok = false;
  int status = 400;  // the HTTP status of a refusal
  std::string error; // the sentence for the cashier
  std::int64_t discountCents = 0;
  nlohmann::json voucher;
};

VoucherCheck checkVoucher(Core& core, const std::string& sellerId, const std::string& code,
                          std::int64_t subtotalCents);

} // namespace vx::sandbox
