/*
 * Simulates the payer behind an order's payment, from the fee on the total to the final paid or
 * failed state. startPayment puts the payment on the order and keeps an attempt in core.attempts
 * under the order's id. settleIfDue and settleDuePayments later ask decidePayment about it and
 * hand finished attempts to settle, which updates the stored order. Callers must write the order
 * between startPayment and settling, because settle and paymentAnswer read it from the store.
 */
#include "sandbox/pos_payments.h"

#include "sandbox/core.h"
#include "sandbox/crypto.h"
#include "sandbox/http_util.h"
#include "sandbox/order_book.h"
#include "sandbox/record_rules.h"

#include <fmt/format.h>
#include <vector>

namespace vx::sandbox {
namespace {

constexpr double kMpesaFeeRate = 0.015;
constexpr double kDefaultCardRate = 0.029;
constexpr const char* kUpperAlnum = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

// Removes the attempt first, so an outcome is applied once. The attempt passed in must be a copy:
// a reference into core.attempts would dangle after the erase, and it is still read below.
void settle(Core& core, const PaymentAttempt& attempt, PaymentState state) {
  auto order = core.store->get("orders", attempt.sellerId, attempt.orderId);
  core.attempts.erase(attempt.orderId);
  if (!order || isPaid(*order)) return;
  json& payment = (*order)["payment"];
  if (state == PaymentState::Paid) {
    payment["status"] = "paid";
    payment["paid_at"] = core.nowIso();
    if (attempt.method == "mpesa") payment["mpesa_receipt"] = "S" + randomFrom(kUpperAlnum, 9);
    (*order)["status"] = "delivered";
    (*order)["fulfillment_status"] = "fulfilled";
  } else {
    std::string reason = attempt.outcome.reason;
    if (reason.empty())
      reason = attempt.method == "mpesa" ? "The customer cancelled the M-Pesa prompt."
                                         : "The card charge was declined.";
    // The payment fails but the order's own status is left as it was.
    payment["status"] = "failed";
    payment["failure_reason"] = reason;
  }
  writeRecord(core, "orders", attempt.sellerId, *order, false);
  core.log("[sandbox] " + attempt.method + " payment for order " +
           textField(*order, "order_number") + (state == PaymentState::Paid ? " paid" : " failed"));
}

} // namespace

// "0712 345 678" becomes 0712345678, loses its leading 0 and gains 254, giving 254712345678. The
// landline "020 123456" leaves only eight digits and gives an empty string, as does any letter in
// the input.
std::string normalisePhone(const std::string& phone) {
  std::string digits;
  for (char c : phone) {
    if (c >= '0' && c <= '9') {
      digits += c;
    } else if (c != ' ' && c != '-' && c != '+' && c != '(' && c != ')') {
      return {};
    }
  }
  if (digits.rfind("254", 0) == 0) digits.erase(0, 3);
  if (digits.rfind("0", 0) == 0) digits.erase(0, 1);
  if (digits.size() != 9 || (digits[0] != '7' && digits[0] != '1')) return {};
  return "254" + digits;
}

std::string newClientUuid() {
  std::string h = randomHex(16);
  h[12] = '4'; // a version 4 UUID
  // The variant digit must be 8, 9, a or b; the random character's code modulo 4 picks one, so '7'
  // (55) gives 'b'.
  h[16] = "89ab"[h[16] % 4];
  return h.substr(0, 8) + "-" + h.substr(8, 4) + "-" + h.substr(12, 4) + "-" + h.substr(16, 4) +
         "-" + h.substr(20);
}

// With 1341 due by M-Pesa, 1.5 % is 20.115, so the fee is 20 and the total 1361. A card fee needs
// split_payments; cash has a rate of 0. When the fee rounds to 0, the recorded rate is 0 too.
void applyTenderFee(json& order, const json& seller, const std::string& method) {
  double due = roundCents(order.value("subtotal", 0.0) - order.value("discount", 0.0));
  bool passOn = seller.value("pass_fees_to_buyer", true) && due > 0;
  double rate = 0;
  if (method == "mpesa") {
    rate = kMpesaFeeRate;
  } else if (method == "card" && seller.value("split_payments", false)) {
    rate = seller.value("transaction_fee_rates", json::object()).value("card", kDefaultCardRate);
  }
  double fee = passOn ? roundShilling(due * rate) : 0;
  order["service_fee"] = fee;
  order["service_fee_rate"] = fee > 0 ? rate : 0;
  order["total"] = roundCents(due + fee);
}

void startPayment(Core& core, const std::string& sellerId, json& order, const std::string& method,
                  const std::string& phone) {
  json payment = order.value("payment", json::object());
  payment["status"] = "pending";
  payment["method"] = method;
  // Without this, paymentAnswer would still report the last failure after a new prompt.
  payment.erase("failure_reason");
  if (method == "mpesa") {
    payment["gateway"] = "mpesa";
    payment["phone"] = phone;
    payment["checkout_request_id"] = "ws_CO_" + randomHex(10);
  } else if (!payment.contains("reference")) {
    std::string reference = "SBX" + randomFrom(kUpperAlnum, 12);
    payment["gateway"] = "card";
    payment["reference"] = reference;
    payment["authorization_url"] = "https://checkout.sandbox.invalid/pay/" + reference;
    payment["receipt_url"] = core.options.publicBaseUrl + "/receipts/" + textField(order, "_id");
  }
  order["payment"] = payment;
  order["status"] = "pending";
  PaymentAttempt attempt{sellerId, textField(order, "_id"),
                         method,   method == "mpesa" ? core.mpesaOutcome : core.cardOutcome,
                         0,        core.now(),
                         phone};
  // Replaces an earlier attempt for the same order, so a retry starts with no polls and a fresh
  // start time.
  core.attempts[attempt.orderId] = attempt;
  if (method == "mpesa")
    core.log(fmt::format("[sandbox] M-Pesa prompt sent to {} for KES {:.2f}", phone,
                         order.value("total", 0.0)));
}

void settleIfDue(Core& core, const std::string& sellerId, const std::string& orderId, bool poll) {
  auto it = core.attempts.find(orderId);
  if (it == core.attempts.end() || it->second.sellerId != sellerId) return;
  // Counted before the decision, so an outcome due after three polls shows on the third.
  if (poll) ++it->second.polls;
  PaymentState state = decidePayment(it->second, core.now());
  if (state == PaymentState::Pending) return;
  PaymentAttempt attempt = it->second;
  settle(core, attempt, state);
}

void settleDuePayments(Core& core) {
  // Due attempts are copied out first because settle erases from the map, which would break the
  // loop over it.
  std::vector<PaymentAttempt> due;
  for (const auto& [id, attempt] : core.attempts) {
    if (decidePayment(attempt, core.now()) != PaymentState::Pending) due.push_back(attempt);
  }
  for (const auto& attempt : due)
    settle(core, attempt, decidePayment(attempt, core.now()));
}

json paymentAnswer(Core& core, const std::string& sellerId, const std::string& orderId) {
  auto order = core.store->get("orders", sellerId, orderId).value_or(json::object());
  json payment = order.value("payment", json::object());
  json answer = {{"status", textField(payment, "status")},
                 {"order_id", orderId},
                 {"order_number", order.value("order_number", json())},
                 {"amount", order.value("total", json())}};
  if (payment.contains("mpesa_receipt")) answer["mpesa_receipt"] = payment["mpesa_receipt"];
  if (payment.contains("failure_reason")) answer["failure_reason"] = payment["failure_reason"];
  for (const char* key : {"authorization_url", "reference", "receipt_url", "checkout_request_id"})
    if (payment.contains(key)) answer[key] = payment[key];
  return answer;
}

} // namespace vx::sandbox
