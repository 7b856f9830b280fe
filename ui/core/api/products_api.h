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

ui::Task<ApiResponse> list(const Json& filters = Json::object());
// Sends only `page`, `limit`, `search`, `status` and `low_stock` of the filters.
ui::Task<ApiResponse> listMine(const Json& filters = Json::object());
ui::Task<ApiResponse> get(std::string_view id, RequestOptions options = RequestOptions());
ui::Task<ApiResponse> create(Json record, RequestOptions options = RequestOptions());
ui::Task<ApiResponse> update(std::string id, Json record,
                             RequestOptions options = RequestOptions());
ui::Task<ApiResponse> delete_(std::string id);
} // namespace productAPI

} // namespace vx::api
