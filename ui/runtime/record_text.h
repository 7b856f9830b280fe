#pragma once

#include <cstddef>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Small text helpers every area needs when reading backend records.
namespace vx {

// The field, or null when the record is not an object or lacks it.
const nlohmann::json& fieldOf(const nlohmann::json& record, std::string_view key);
// The record's field when it is a string; empty for anything else (absent, null, a number).
std::string textOf(const nlohmann::json& record, std::string_view key);
// A string as it is; a number as a person reads it: a whole number without a fraction (a count
// stored as 2.0 reads "2"), any other as the shortest text that reads back the same ("2.5");
// empty for anything else.
std::string displayText(const nlohmann::json& value);
// Like textOf, but a number is written out too (order numbers sent as 1042), as displayText.
std::string displayTextOf(const nlohmann::json& record, std::string_view key);
// The first of the keys whose displayTextOf is not empty.
std::string firstTextOf(const nlohmann::json& record, std::initializer_list<std::string_view> keys);
// A finite number field; text is not read as a number, so "12" gives nothing.
std::optional<double> numberOf(const nlohmann::json& record, std::string_view key);
// numberOf, else the fallback.
double numberOr(const nlohmann::json& record, std::string_view key, double fallback);
// A boolean field, else the fallback (a "true" string is not a boolean).
bool boolOf(const nlohmann::json& record, std::string_view key, bool fallback);

// The parts that are not empty, joined.
std::string joinNonEmpty(const std::vector<std::string>& parts, std::string_view separator);
// `first_name` and `last_name` (displayTextOf) joined by a space, either alone when the other is
// empty.
std::string fullName(const nlohmann::json& record);

// An order number with one "#" in front, whether or not the record's number has it already
// ("1009" and "#1009" both give "#1009"); empty stays empty.
std::string hashNumber(std::string_view number);
// Without leading and trailing ASCII white space.
std::string trimmed(std::string_view text);
// Characters (UTF-8 code points), not bytes: "Zoë" has three.
std::size_t characterCount(std::string_view text);
// ASCII letters in lower case; other bytes (UTF-8) unchanged.
std::string lowered(std::string_view text);

} // namespace vx
