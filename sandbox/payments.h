#pragma once

#include "sandbox/sandbox.h"

#include <cstdint>
#include <string>

namespace vx::sandbox {

// One prompt (M-Pesa) or hosted checkout (card) waiting on its simulated payer.
struct PaymentAttempt {
  std::string sellerId, orderId, method; // method: "mpesa" or "card"
  PaymentOutcome outcome;
  int polls = 0;
  std::int64_t startedMs = 0;
  std::string phone;
};

enum class PaymentState { Pending, Paid, Failed };

// Where the attempt stands at nowMs, counting the polls made so far.
PaymentState decidePayment(const PaymentAttempt& attempt, std::int64_t nowMs);

} // namespace vx::sandbox
