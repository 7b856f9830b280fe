#pragma once

// Whole numbers of records (counts, integer cents), for the record decoders.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string_view>

namespace vx::records {

// A number field to the nearest whole number (halves to even, as cents are); 0 for anything
// else, text included.
std::int64_t wholeOf(const nlohmann::json& record, std::string_view key);

} // namespace vx::records
