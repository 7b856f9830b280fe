#pragma once

#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace vx::products {

// One CSV cell: always in double quotes, an embedded double quote written twice.
std::string csvCell(std::string_view text);
// Cells joined by ","; lines by a line feed.
std::string csvLine(const std::vector<std::string>& cells);

// The Products tab's export: Title, Status, Inventory, Price, Category, Vendor, then one line
// per product (stock 0 when missing, "—" for a missing category or vendor).
std::string productsCsv(const std::vector<const nlohmann::json*>& products,
                        const std::function<std::string(const nlohmann::json&)>& categoryName);
// "products-2025-12-15.csv" for a wall-clock time (the date in Nairobi).
std::string exportFileName(std::int64_t nowMs);
inline constexpr const char* kCsvMime = "text/csv;charset=utf-8;";

// The import dialog's sample: the 42 import columns and one T-shirt in three variants.
const std::vector<std::string>& importColumns();
std::string sampleImportCsv();
inline constexpr const char* kSampleFileName = "vendrix-products-sample.csv";

// "512 B", "2.0 KB", "1.5 MB".
std::string fileSizeText(std::int64_t bytes);

} // namespace vx::products
