/*
 * Decides an attempt's state from its polls, start time and outcome alone, changing nothing.
 */
#include "sandbox/payments.h"

namespace vx::sandbox {

PaymentState decidePayment(const PaymentAttempt& a, std::int64_t nowMs) {
  const PaymentOutcome& o = a.outcome;
  if (o.kind == PaymentOutcome::Kind::Pending) return PaymentState::Pending;
  // Both thresholds must be reached, and equality counts as reached.
  if (a.polls < o.afterPolls || nowMs - a.startedMs < o.afterMs) return PaymentState::Pending;
  return o.kind == PaymentOutcome::Kind::Paid ? PaymentState::Paid : PaymentState::Failed;
}

} // namespace vx::sandbox
