#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

// Small text helpers every area needs when reading backend records.
namespace vx {

// The record's field when it is a string; empty for anything else (absent, null, a number).
std::string textOf(const nlohmann::json& record, std::string_view key);
// A string as it is; a number as a person reads it: a whole number without a fraction (a count
// stored as 2.0 reads "2"), any other as the shortest text that reads back the same ("2.5");
// empty for anything else.
std::string displayText(const nlohmann::json& value);
// Like textOf, but a number is written out too (order numbers sent as 1042), as displayText.
std::string displayTextOf(const nlohmann::json& record, std::string_view key);
// An order number with one "#" in front, whether or not the record's number has it already
// ("1009" and "#1009" both give "#1009"); empty stays empty.
std::string hashNumber(std::string_view number);
// Without leading and trailing ASCII white space.
std::string trimmed(std::string_view text);
// ASCII letters in lower case; other bytes (UTF-8) unchanged.
std::string lowered(std::string_view text);

} // namespace vx
