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
ui::Task<Response> list(const Json& filters = Json::object());
ui::Task<Response> get(std::string_view id);
ui::Task<Response> create(const Json& record);
ui::Task<Response> update(std::string_view id, const Json& record);
ui::Task<Response> delete_(std::string_view id, bool force = false);
ui::Task<Response> merge(std::string_view id, const std::vector<std::string>& duplicateIds,
                         bool dryRun = false);
ui::Task<Response> sendInvite(std::string_view id);
ui::Task<Response> requestData(std::string_view id);
ui::Task<Response> erase(std::string_view id);
ui::Task<Response> bulk(const Json& record);
// Posts an empty body with every filter that is neither null nor empty text as the query (list
// values joined with commas); the answer is the CSV file's bytes. 120 s limit.
ui::Task<Response> exportCsv(const Json& filters = Json::object());
// The form holds the CSV file under "file". 60 s and 120 s limits.
ui::Task<Response> importPreflight(MultipartForm form);
ui::Task<Response> importCsv(MultipartForm form);

namespace segments {
ui::Task<Response> list();
ui::Task<Response> get(std::string_view id);
ui::Task<Response> create(const Json& record);
ui::Task<Response> update(std::string_view id, const Json& record);
ui::Task<Response> delete_(std::string_view id);
ui::Task<Response> evaluate(const Json& record);
} // namespace segments

namespace storeCredit {
ui::Task<Response> adjust(std::string_view id, const Json& record);
ui::Task<Response> transactions(std::string_view id);
} // namespace storeCredit
} // namespace customerAPI

} // namespace vx::api
