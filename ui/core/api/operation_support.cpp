/*
 * Builds the RequestOptions that operation groups pass to the requester and reshapes what comes
 * back. The option builders are plain functions, while bodyOf and nothing are coroutines that
 * await a call and hand its error on unchanged. The JSON readers answer with an empty value when
 * the key is absent or has another type.
 */
#include "ui/core/api/operation_support.h"

namespace vx::api::detail {

RequestOptions withLimit(RequestOptions options, ui::Millis ms) {
  if (!options.timeoutMs) options.timeoutMs = ms;
  return options;
}

RequestOptions filtered(const json& filters) {
  RequestOptions options;
  options.query = queryFromFilters(filters);
  return options;
}

RequestOptions picked(const json& filters, std::initializer_list<std::string_view> keys) {
  // Starts as an object, so filters that are null or not an object leave nothing chosen.
  json chosen = json::object();
  if (filters.is_object()) {
    for (std::string_view key : keys) {
      auto it = filters.find(key);
      if (it != filters.end()) chosen[std::string(key)] = *it;
    }
  }
  return filtered(chosen);
}

RequestOptions queried(QueryParams query) {
  RequestOptions options;
  options.query = std::move(query);
  return options;
}

RequestOptions expecting(ResponseType type) {
  RequestOptions options;
  options.responseType = type;
  return options;
}

json arrayField(const json& body, const char* key) {
  if (body.is_object()) {
    auto it = body.find(key);
    if (it != body.end() && it->is_array()) return *it;
  }
  return json::array();
}

std::int64_t countField(const json& body, const char* key) {
  if (body.is_object()) {
    auto it = body.find(key);
    // Goes through double, so a fraction is dropped: 12.9 gives 12.
    if (it != body.end() && it->is_number()) return static_cast<std::int64_t>(it->get<double>());
  }
  return 0;
}

ui::Task<Result<json>> bodyOf(ui::Task<Response> call) {
  Response response = co_await call;
  if (!response) co_return response.error();
  co_return std::move(response->data);
}

ui::Task<Result<void>> nothing(ui::Task<Response> call) {
  Response response = co_await call;
  if (!response) co_return response.error();
  co_return Result<void>();
}

} // namespace vx::api::detail
