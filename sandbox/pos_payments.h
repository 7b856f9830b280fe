#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace vx::sandbox {

class Core;

// "0712 345 678", "+254712345678", "712345678" → "254712345678"; "" when not a Kenyan mobile.
std::string normalisePhone(const std::string& phone);
std::string newClientUuid();

// Adds the buyer's fee of the tender (when the seller passes fees on) and the total.
void applyTenderFee(nlohmann::json& order, const nlohmann::json& seller, const std::string& method);
// Marks the order's payment pending and starts its simulated payer with the outcome set now.
void startPayment(Core& core, const std::string& sellerId, nlohmann::json& order,
                  const std::string& method, const std::string& phone);
// Applies the payer's outcome once it is due; `poll` counts one status poll first.
void settleIfDue(Core& core, const std::string& sellerId, const std::string& orderId, bool poll);
// Applies every outcome that is due by time alone.
void settleDuePayments(Core& core);
// The answer of checkout, retry and status: `status`, `order_id`, `order_number`, `amount`, ...
nlohmann::json paymentAnswer(Core& core, const std::string& sellerId, const std::string& orderId);

} // namespace vx::sandbox
