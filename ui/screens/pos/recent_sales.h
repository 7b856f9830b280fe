#pragma once

// How the recent sales read the synced `orders` rows: today's summary, the filter chips, the
// search, the order and the day sections. How one order reads is ui/screens/orders/order_text.h.

#include "ui/core/money/intl.h"
#include "ui/core/sync/row_map.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vx::pos {

struct SalesSummary {
  int count = 0;
  double revenue = 0;
};
SalesSummary summarizeDay(const std::vector<sync::RowPtr>& orders, money::EpochMillis now);

// The chips, in order, with their keys.
struct SalesFilter {
  const char* key;
  const char* label;
};
extern const std::vector<SalesFilter> SALES_FILTERS;

bool matchesSalesFilter(const nlohmann::json& order, std::string_view key, money::EpochMillis now);
// `order_number`, the shipping address's `full_name` or the payment's `mpesa_receipt` contains
// the text, without regard to case.
bool matchesSalesSearch(const nlohmann::json& order, std::string_view text);

// The rows shown: filtered and searched, newest first.
std::vector<sync::RowPtr> recentSales(const std::vector<sync::RowPtr>& orders,
                                      std::string_view filter, std::string_view search,
                                      money::EpochMillis now);

// "Today", "Yesterday", else "Mon, 15 Dec" (with the year when not this year).
std::string saleSectionTitle(money::EpochMillis day, money::EpochMillis now);
std::string countText(int n, std::string_view one, std::string_view many);

} // namespace vx::pos
