/*
 * Reads fields from JSON records that may have the wrong shape and turns them into text, numbers
 * and flags, giving an empty or fallback value where a field does not fit. Numbers become text
 * only in displayText, which displayTextOf, firstTextOf and fullName go through, while numberOf,
 * numberOr and boolOf look their field up through fieldOf. The remaining helpers work on plain
 * text, and no function keeps state between calls.
 */
#include "ui/runtime/record_text.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>

namespace vx {

// The result refers into the record or to the shared static null, so the record must outlive it.
const nlohmann::json& fieldOf(const nlohmann::json& record, std::string_view key) {
  static const nlohmann::json none;
  if (!record.is_object()) return none;
  auto it = record.find(key);
  return it != record.end() ? *it : none;
}

std::string textOf(const nlohmann::json& record, std::string_view key) {
  if (!record.is_object()) return {};
  auto it = record.find(key);
  return it != record.end() && it->is_string() ? it->get<std::string>() : std::string();
}

std::string displayText(const nlohmann::json& value) {
  if (value.is_string()) return value.get<std::string>();
  // Unsigned comes first because is_number_integer is also true for unsigned values, and one above
  // the int64_t maximum would not survive the signed conversion.
  if (value.is_number_unsigned()) return std::to_string(value.get<std::uint64_t>());
  if (value.is_number_integer()) return std::to_string(value.get<std::int64_t>());
  if (!value.is_number_float()) return {};
  double d = value.get<double>();
  // NaN and the infinities stop here, as converting them to int64_t is undefined. A -0.0 goes on
  // and reads "0".
  if (!std::isfinite(d)) return {};
  // Whole numbers within the exact range of a double print as integers.
  if (d == std::trunc(d) && std::fabs(d) < 9007199254740992.0)
    return std::to_string(static_cast<std::int64_t>(d));
  // The shortest form of a double takes at most 24 characters, so it fits.
  char buffer[64];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, d);
  return ec == std::errc() ? std::string(buffer, end) : value.dump();
}

std::string displayTextOf(const nlohmann::json& record, std::string_view key) {
  if (!record.is_object()) return {};
  auto it = record.find(key);
  if (it == record.end()) return {};
  return displayText(*it);
}

// A zero counts as text ("0") and ends the search; null, a boolean and "" are passed over.
std::string firstTextOf(const nlohmann::json& record,
                        std::initializer_list<std::string_view> keys) {
  for (auto key : keys) {
    std::string text = displayTextOf(record, key);
    if (!text.empty()) return text;
  }
  return {};
}

std::optional<double> numberOf(const nlohmann::json& record, std::string_view key) {
  const nlohmann::json& v = fieldOf(record, key);
  if (!v.is_number()) return std::nullopt;
  double d = v.get<double>();
  if (!std::isfinite(d)) return std::nullopt;
  return d;
}

double numberOr(const nlohmann::json& record, std::string_view key, double fallback) {
  return numberOf(record, key).value_or(fallback);
}

bool boolOf(const nlohmann::json& record, std::string_view key, bool fallback) {
  const nlohmann::json& v = fieldOf(record, key);
  return v.is_boolean() ? v.get<bool>() : fallback;
}

std::string joinNonEmpty(const std::vector<std::string>& parts, std::string_view separator) {
  std::string out;
  for (const auto& part : parts) {
    if (part.empty()) continue;
    // Testing the output, not the index, keeps skipped parts from leaving a stray separator.
    if (!out.empty()) out += separator;
    out += part;
  }
  return out;
}

std::string fullName(const nlohmann::json& record) {
  return joinNonEmpty({displayTextOf(record, "first_name"), displayTextOf(record, "last_name")},
                      " ");
}

std::string hashNumber(std::string_view number) {
  if (number.empty()) return {};
  return number.front() == '#' ? std::string(number) : "#" + std::string(number);
}

std::string trimmed(std::string_view text) {
  // The cast matters: std::isspace is undefined for the negative values a plain char can give for
  // UTF-8 bytes.
  auto space = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
  while (!text.empty() && space(text.front()))
    text.remove_prefix(1);
  while (!text.empty() && space(text.back()))
    text.remove_suffix(1);
  return std::string(text);
}

std::size_t characterCount(std::string_view text) {
  std::size_t n = 0;
  // Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx): "Zoë" is 5A 6F C3 AB, and
  // AB is not counted.
  for (unsigned char c : text)
    n += (c & 0xC0) != 0x80;
  return n;
}

std::string lowered(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

} // namespace vx
