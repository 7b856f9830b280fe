#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace vx::sandbox {

class Core;

// Money as the commerce records carry it: decimal shillings, rounded to the cent with halves
// going up; fees are whole shillings.
double roundCents(double amount);
double roundShilling(double amount);

bool isPaid(const nlohmann::json& order);
std::string nextOrderNumber(Core& core, const std::string& sellerId);

// Completes a new order before it is stored: the backend's number (an "OFF-" number is kept as
// `offline_order_number`), item count, defaults, and the tax receipt marked pending when paid.
void completeNewOrder(Core& core, const std::string& sellerId, nlohmann::json& order);
// Marks the tax receipt pending when an order has just become paid.
void notePaymentChange(nlohmann::json& order, const nlohmann::json* before);
// After an order was stored: counts it, and on its first paid write takes its stock, counts its
// voucher and schedules its tax receipt.
void orderWritten(Core& core, const std::string& sellerId, const nlohmann::json& order,
                  const nlohmann::json* before);

// Issues the tax receipts whose time has come.
void issueDueReceipts(Core& core);

} // namespace vx::sandbox
