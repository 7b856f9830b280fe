#include "ui/printing/documents/record_fields.h"

#include <cmath>
#include <fmt/format.h>

namespace vx::documents {

using nlohmann::json;

const json& fieldOf(const json& record, std::string_view key) {
  static const json none;
  if (!record.is_object()) return none;
  auto it = record.find(key);
  return it != record.end() ? *it : none;
}

std::string textOf(const json& record, std::string_view key) {
  const json& v = fieldOf(record, key);
  if (v.is_string()) return v.get<std::string>();
  if (v.is_number_integer()) return v.dump();
  if (v.is_number_float()) {
    double d = v.get<double>();
    if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e15) {
      return fmt::format("{}", static_cast<long long>(d));
    }
  }
  return {};
}

std::string firstTextOf(const json& record, std::initializer_list<std::string_view> keys) {
  for (auto key : keys) {
    std::string text = textOf(record, key);
    if (!text.empty()) return text;
  }
  return {};
}

std::optional<double> numberOf(const json& record, std::string_view key) {
  const json& v = fieldOf(record, key);
  if (!v.is_number()) return std::nullopt;
  double d = v.get<double>();
  if (!std::isfinite(d)) return std::nullopt;
  return d;
}

bool hasFields(const json& record) {
  return record.is_object() && !record.empty();
}

std::string joinNonEmpty(const std::vector<std::string>& parts, std::string_view separator) {
  std::string out;
  for (const auto& part : parts) {
    if (part.empty()) continue;
    if (!out.empty()) out += separator;
    out += part;
  }
  return out;
}

std::string fullName(const json& record) {
  return joinNonEmpty({textOf(record, "first_name"), textOf(record, "last_name")}, " ");
}

} // namespace vx::documents
