#pragma once

#include "ui/core/api/api_response.h"
#include "ui/core/api/request_options.h"
#include "ui/runtime/task.h"

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace vx::api {

// Collections, price lists and stock transfers.
namespace collectionAPI {
using Json = nlohmann::json;
ui::Task<Response> list(const Json& filters = Json::object()); // e.g. {"limit": 100}
ui::Task<Response> get(std::string_view id, RequestOptions options = RequestOptions());
ui::Task<Response> create(const Json& record, RequestOptions options = RequestOptions());
ui::Task<Response> update(std::string_view id, const Json& record,
                          RequestOptions options = RequestOptions());
ui::Task<Response> delete_(std::string_view id);
} // namespace collectionAPI

namespace priceListAPI {
using Json = nlohmann::json;
ui::Task<Response> list(const Json& filters = Json::object());
ui::Task<Response> get(std::string_view id, RequestOptions options = RequestOptions());
ui::Task<Response> create(const Json& record, RequestOptions options = RequestOptions());
ui::Task<Response> update(std::string_view id, const Json& record,
                          RequestOptions options = RequestOptions());
ui::Task<Response> delete_(std::string_view id);
// Reads the list and creates an inactive copy of it (see copyOf); resolves with the creation's
// response.
ui::Task<Response> duplicate(std::string id);

// The record duplicate() creates from a price list: `name` followed by " (Copy)", `is_active`
// false, `valid_from` and `valid_to` as they were, `customer_tags` (an empty array when
// absent), `specific_buyers` reduced to id texts (an object gives its `$oid`), and `rules`
// reduced to `product_id` (id text), `adjustment_type`, `adjustment_value`, `min_quantity`.
Json copyOf(const Json& priceList);
} // namespace priceListAPI

namespace transferAPI {
using Json = nlohmann::json;
ui::Task<Response> list(const Json& filters = Json::object());
ui::Task<Response> get(std::string_view id);
ui::Task<Response> create(const Json& record, RequestOptions options = RequestOptions());
ui::Task<Response> update(std::string_view id, const Json& record,
                          RequestOptions options = RequestOptions());
ui::Task<Response> delete_(std::string_view id);
ui::Task<Response> send(std::string_view id);
ui::Task<Response> receive(std::string_view id, const Json& record);
ui::Task<Response> locationStock(std::string_view locationId, const Json& filters = Json::object());
} // namespace transferAPI

} // namespace vx::api
