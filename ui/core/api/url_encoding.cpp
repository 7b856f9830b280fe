/*
 * Turns caller values into URL text: fillPath puts encoded values into a path pattern, while
 * queryFromFilters makes name and value pairs that appendQuery joins to a URL. The pairs stay
 * unencoded until encodeQuery, so each is encoded once. isValidPath is a separate check on a
 * finished path, because encoding leaves empty text and dots as they are.
 */
#include "ui/core/api/url_encoding.h"

#include "ui/runtime/record_text.h"
#include "ui/runtime/route_table.h"

#include <nlohmann/json.hpp>
#include <stdexcept>

namespace vx::api {
namespace {

std::string valueText(const nlohmann::json& value) {
  if (value.is_string()) return value.get<std::string>();
  if (value.is_boolean()) return value.get<bool>() ? "true" : "false";
  // Whole numbers as integers ("2", not "2.0"), as a web client would write them.
  if (value.is_number()) return displayText(value);
  if (value.is_array()) {
    std::string joined;
    // A flag, not joined.empty(), decides on the comma, so ["", "a"] keeps its empty first item
    // and gives ",a".
    bool first = true;
    for (const auto& item : value) {
      if (!first) joined += ',';
      first = false;
      // Nested arrays flatten through the recursion: [[1,2],null,3] gives "1,2,,3".
      joined += item.is_null() ? "" : valueText(item);
    }
    return joined;
  }
  return value.dump();
}

} // namespace

std::string percentEncode(std::string_view text) {
  return ui::percentEncode(text);
}

std::string pathSegment(std::string_view value) {
  return percentEncode(value);
}

bool isValidPath(std::string_view path) {
  path = path.substr(0, path.find_first_of("?#"));
  if (!path.starts_with('/')) return false;
  path.remove_prefix(1);
  while (true) {
    const auto slash = path.find('/');
    const std::string_view segment = path.substr(0, slash);
    // "/a//b" fails on its second segment, and "/" alone on its first.
    if (segment.empty() || segment == "." || segment == "..") return false;
    if (slash == std::string_view::npos) return true;
    path.remove_prefix(slash + 1);
  }
}

std::string fillPath(std::string_view pattern, std::initializer_list<std::string_view> values) {
  std::string out;
  auto next = values.begin();
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == '{' && i + 1 < pattern.size() && pattern[i + 1] == '}') {
      // A count that differs from the number of "{}" is a programming error, hence logic_error.
      if (next == values.end()) throw std::logic_error("fillPath: too few values");
      out += pathSegment(*next++);
      // Skips the closing brace. Only the pattern is scanned, so a "{}" inside a value is never
      // filled.
      ++i;
    } else {
      out += pattern[i];
    }
  }
  if (next != values.end()) throw std::logic_error("fillPath: too many values");
  return out;
}

std::string encodeQuery(const QueryParams& params) {
  std::string out;
  for (const auto& [name, value] : params) {
    // Works as the separator test because each pair writes at least "=".
    if (!out.empty()) out += '&';
    out += percentEncode(name);
    out += '=';
    out += percentEncode(value);
  }
  return out;
}

std::string appendQuery(std::string url, const QueryParams& params) {
  if (params.empty()) return url;
  url += url.find('?') == std::string::npos ? '?' : '&';
  url += encodeQuery(params);
  return url;
}

QueryParams queryFromFilters(const nlohmann::json& filters, bool skipEmptyText) {
  QueryParams params;
  if (!filters.is_object()) return params;
  for (auto it = filters.begin(); it != filters.end(); ++it) {
    if (it.value().is_null()) continue;
    std::string text = valueText(it.value());
    // The test is on the text, so an empty array or [null] is dropped as well.
    if (skipEmptyText && text.empty()) continue;
    params.emplace_back(it.key(), std::move(text));
  }
  return params;
}

} // namespace vx::api
