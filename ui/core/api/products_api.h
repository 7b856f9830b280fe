#pragma once

#include "ui/core/api/api_response.h"
#include "ui/core/api/request_options.h"
#include "ui/runtime/task.h"

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace vx::api {

// Products. create, update and delete_ hand their result to the synced products table (see
// ProductWrite) before they resolve.
namespace productAPI {
using Json = nlohmann::json;

ui::Task<Response> list(const Json& filters = Json::object());
// Sends only `page`, `limit`, `search`, `status` and `low_stock` of the filters.
ui::Task<Response> listMine(const Json& filters = Json::object());
ui::Task<Response> get(std::string_view id, RequestOptions options = RequestOptions());
ui::Task<Response> create(Json record, RequestOptions options = RequestOptions());
ui::Task<Response> update(std::string id, Json record, RequestOptions options = RequestOptions());
ui::Task<Response> delete_(std::string id);
} // namespace productAPI

} // namespace vx::api
