/*
 * Pulls the useful part out of a parsed answer, accepting several body shapes and falling back
 * instead of failing when none fits.
 */
#include "ui/core/api/api_response.h"

namespace vx::api {

const std::string* ApiResponse::header(std::string_view name) const {
  return findHeader(headers, name);
}

nlohmann::json recordFrom(const nlohmann::json& body, std::string_view name,
                          std::string_view olderName) {
  if (body.is_object()) {
    for (std::string_view key : {name, olderName}) {
      // An absent older name is empty; skipping it keeps a field keyed "" from matching.
      if (key.empty()) continue;
      auto it = body.find(key);
      if (it != body.end() && it->is_object()) return *it;
    }
  }
  return body;
}

nlohmann::json listFrom(const nlohmann::json& body, std::string_view name,
                        std::string_view olderName) {
  if (body.is_array()) return body;
  if (body.is_object()) {
    // First array wins: {"orders": null, "data": [1]} gives [1].
    for (std::string_view key : {name, olderName, std::string_view("data")}) {
      if (key.empty()) continue;
      auto it = body.find(key);
      if (it != body.end() && it->is_array()) return *it;
    }
  }
  return nlohmann::json::array();
}

} // namespace vx::api
