#pragma once

// Small pieces shared by the operation groups' implementations.

#include "ui/core/api/requester.h"
#include "ui/core/api/url_encoding.h"

#include <cstdint>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <string_view>

namespace vx::api::detail {

using nlohmann::json;

// Options with the operation's own time limit, unless the caller already chose one.
RequestOptions withLimit(RequestOptions options, ui::Millis ms);
inline RequestOptions limit(ui::Millis ms) {
  return withLimit(RequestOptions(), ms);
}
// Options carrying the caller's filters as query parameters.
RequestOptions filtered(const json& filters);
// Options carrying only the named keys of the caller's filters.
RequestOptions picked(const json& filters, std::initializer_list<std::string_view> keys);
RequestOptions queried(QueryParams query);
RequestOptions expecting(ResponseType type);

// Groups that resolve with the body, or with nothing, instead of the response.
ui::Task<Result<json>> bodyOf(ui::Task<Response> call);
ui::Task<Result<void>> nothing(ui::Task<Response> call);

// body[key] when it is an array, else an empty array.
json arrayField(const json& body, const char* key);
// body[key] when it is a number, as an integer, else 0.
std::int64_t countField(const json& body, const char* key);

// The caller's record, or an empty object when none was given.
inline json recordOrEmpty(const json& record) {
  return record.is_null() ? json::object() : record;
}

} // namespace vx::api::detail
