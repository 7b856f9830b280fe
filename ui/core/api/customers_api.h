#pragma once

#include "ui/core/api/api_response.h"
#include "ui/core/api/http_body.h"
#include "ui/runtime/task.h"

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace vx::api {

// Customers (the backend calls them buyers), their segments and store credit.
namespace customerAPI {
using Json = nlohmann::json;
// Sends only `limit`, `search`, `segment_id`, `sort` and `sort_dir` of the filters. Body:
// `customers` (older answers: `buyers`).
ui::Task<ApiResponse> list(const Json& filters = Json::object());
ui::Task<ApiResponse> get(std::string_view id);
ui::Task<ApiResponse> create(const Json& record);
ui::Task<ApiResponse> update(std::string_view id, const Json& record);
ui::Task<ApiResponse> delete_(std::string_view id, bool force = false);
ui::Task<ApiResponse> merge(std::string_view id, const std::vector<std::string>& duplicateIds,
                            bool dryRun = false);
ui::Task<ApiResponse> sendInvite(std::string_view id);
ui::Task<ApiResponse> requestData(std::string_view id);
ui::Task<ApiResponse> erase(std::string_view id);
ui::Task<ApiResponse> bulk(const Json& record);
// Posts an empty body with every filter that is neither null nor empty text as the query (list
// values joined with commas); the answer is the CSV file's bytes. 120 s limit.
ui::Task<ApiResponse> exportCsv(const Json& filters = Json::object());
// The form holds the CSV file under "file". 60 s and 120 s limits.
ui::Task<ApiResponse> importPreflight(MultipartForm form);
ui::Task<ApiResponse> importCsv(MultipartForm form);

namespace segments {
ui::Task<ApiResponse> list();
ui::Task<ApiResponse> get(std::string_view id);
ui::Task<ApiResponse> create(const Json& record);
ui::Task<ApiResponse> update(std::string_view id, const Json& record);
ui::Task<ApiResponse> delete_(std::string_view id);
ui::Task<ApiResponse> evaluate(const Json& record);
} // namespace segments

namespace storeCredit {
ui::Task<ApiResponse> adjust(std::string_view id, const Json& record);
ui::Task<ApiResponse> transactions(std::string_view id);
} // namespace storeCredit
} // namespace customerAPI

} // namespace vx::api
