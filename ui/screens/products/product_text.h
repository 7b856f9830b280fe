#pragma once

#include "ui/runtime/record_text.h"

#include <cctype>
#include <charconv>
#include <cstddef>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

// Small text helpers shared by the product screens; the record readers and the trimming and
// lower-casing are the runtime's (record_text.h).
namespace vx::products {

inline bool isBlank(std::string_view s) {
  return trimmed(s).empty();
}

inline std::string upperCase(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

inline std::string recordId(const nlohmann::json& record) {
  return textOf(record, "_id");
}

// A whole non-negative number written out in full ("12"), or nothing.
inline std::optional<std::size_t> indexFrom(std::string_view text) {
  std::size_t n = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return n;
}

} // namespace vx::products
