#pragma once

// Reading the order and store records the way the documents need them: absent or mistyped fields
// read as empty, never as an error.

#include <initializer_list>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vx::documents {

// The field, or null when the record is not an object or lacks it.
const nlohmann::json& fieldOf(const nlohmann::json& record, std::string_view key);
// Text of a field: strings as they are, whole numbers as digits (an order number may be one),
// anything else empty.
std::string textOf(const nlohmann::json& record, std::string_view key);
// The first of the keys whose text is not empty.
std::string firstTextOf(const nlohmann::json& record, std::initializer_list<std::string_view> keys);
// A finite number field; text is not read as a number.
std::optional<double> numberOf(const nlohmann::json& record, std::string_view key);

// An object with at least one field (an address that is there).
bool hasFields(const nlohmann::json& record);

// The parts that are not empty, joined.
std::string joinNonEmpty(const std::vector<std::string>& parts, std::string_view separator);
// First and last name joined by a space, either alone when the other is empty.
std::string fullName(const nlohmann::json& record);

} // namespace vx::documents
