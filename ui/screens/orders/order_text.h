#pragma once

// How an order reads to a person wherever orders are shown: its number, payment method, total,
// customer and time.

#include "ui/core/money/intl.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace vx::orders {

// `time_of_supply`, else `created_at`, as text (the sort key) and as an instant.
std::string saleTimeText(const nlohmann::json& order);
std::optional<money::EpochMillis> saleTime(const nlohmann::json& order);
// The local calendar day of an instant (TZ), as yyyymmdd.
int localDay(money::EpochMillis ms);

// An order numbered on this device that the backend has not numbered yet.
bool isOfflineNumber(const nlohmann::json& order);
// `order_number`, else the last six characters of `_id`, upper-cased.
std::string orderNumberText(const nlohmann::json& order);
std::string paymentMethodOf(const nlohmann::json& order);
double orderTotal(const nlohmann::json& order);
std::string saleCustomerName(const nlohmann::json& order);

// "Today 14:03", "Yesterday 09:12", else "15 Dec 2025, 14:03".
std::string saleWhenText(money::EpochMillis at, money::EpochMillis now);

} // namespace vx::orders
