#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

// Small text helpers every area needs when reading backend records.
namespace vx {

// The record's field when it is a string; empty for anything else (absent, null, a number).
std::string textOf(const nlohmann::json& record, std::string_view key);
// Like textOf, but a number is written out too (order numbers sent as 1042).
std::string displayTextOf(const nlohmann::json& record, std::string_view key);
// Without leading and trailing ASCII white space.
std::string trimmed(std::string_view text);
// ASCII letters in lower case; other bytes (UTF-8) unchanged.
std::string lowered(std::string_view text);

} // namespace vx
