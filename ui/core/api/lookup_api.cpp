/*
 * Turns searches and lookups into GET requests on the api() client and returns the client's task.
 * Search terms become query parameters, ids that belong in the path go through fillPath, and
 * optional arguments that are absent are left out of the query. These are plain functions, not
 * coroutines, so their views are read during the call itself.
 */
#include "ui/core/api/lookup_api.h"

#include "ui/core/api/operation_support.h"

namespace vx::api {

using namespace detail;
using ui::Task;

namespace {
constexpr int kUserSearchLimit = 10;

// Joins with commas and no escaping: a and b give "a,b", and an empty list gives an empty string.
std::string joined(const std::vector<std::string>& values) {
  std::string out;
  for (const auto& v : values) {
    if (!out.empty()) out += ',';
    out += v;
  }
  return out;
}
} // namespace

Task<Response> searchAPI::users(std::string_view q) {
  QueryParams query{{"q", std::string(q)}, {"limit", std::to_string(kUserSearchLimit)}};
  return api().get("/search/users", queried(std::move(query)));
}

Task<Response> accountSearchAPI::search(std::string_view q, std::optional<int> limit,
                                        std::optional<std::string> type) {
  QueryParams query{{"q", std::string(q)}};
  // Presence is tested, not the value, so a limit of 0 is still sent.
  if (limit) query.emplace_back("limit", std::to_string(*limit));
  if (type) query.emplace_back("type", *type);
  return api().get("/search/accounts", queried(std::move(query)));
}

Task<Response> accountSearchAPI::resolve(const std::vector<std::string>& ids) {
  return api().get("/search/accounts/resolve", queried({{"ids", joined(ids)}}));
}

Task<Response> placesAPI::autocomplete(std::string_view input, std::string_view country,
                                       std::string_view types) {
  QueryParams query{{"input", std::string(input)}};
  // Here an empty view stands for no value, so the parameter can't be sent blank.
  if (!country.empty()) query.emplace_back("country", std::string(country));
  if (!types.empty()) query.emplace_back("types", std::string(types));
  return api().get("/places/autocomplete", queried(std::move(query)));
}

Task<Response> placesAPI::details(std::string_view placeId) {
  return api().get("/places/details", queried({{"place_id", std::string(placeId)}}));
}

Task<Response> categoryAPI::list(RequestOptions options) {
  return api().get("/categories", std::move(options));
}

Task<Response> categoryAPI::get(std::string_view id) {
  return api().get(fillPath("/categories/{}", {id}));
}

Task<Response> reviewAPI::listByProduct(std::string_view productId, const nlohmann::json& filters) {
  return api().get(fillPath("/reviews/product/{}", {productId}), filtered(filters));
}

} // namespace vx::api
