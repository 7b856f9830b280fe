#pragma once

#include "ui/core/sync/sync_tables.h"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace vx::sync {

// Fallbacks of the list screens when the backend cannot be reached, read from the synced tables.
// Each sorts newest first by `created_at` (else `updated_at`) read as a date; a date that cannot
// be read counts as the earliest.

// "unfulfilled": fulfillment_status (default "unfulfilled") other than "fulfilled"; "unpaid": a
// payment whose status is not "paid"; "open": status none of cancelled/canceled/archived; any
// other filter keeps all.
std::vector<nlohmann::json> cachedOrders(const std::string& filter = "all");
// Products of that status; all for "all" or "".
std::vector<nlohmann::json> cachedProducts(const std::string& status = "all");
// The same over a snapshot of the table, its rows shared instead of copied (the snapshot is
// immutable, so a large table may be read on a worker thread).
std::vector<RowPtr> cachedProducts(const TableSnapshot& table, const std::string& status);
// Customers whose first_name, last_name, name, email and phone, joined by blanks and in lower
// case, contain the trimmed lower-case query.
std::vector<nlohmann::json> cachedCustomers(const std::string& query = "");

// The sort above, for rows from elsewhere.
void sortNewestFirst(std::vector<nlohmann::json>& rows);
// Its key: `created_at` (else `updated_at`) in milliseconds; the lowest value when unreadable.
std::int64_t newestFirstKey(const nlohmann::json& row);

} // namespace vx::sync
