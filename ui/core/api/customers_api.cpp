#include "ui/core/api/customers_api.h"

#include "ui/core/api/operation_support.h"

namespace vx::api::customerAPI {

using namespace detail;
using ui::Task;

namespace {
constexpr ui::Millis kPreflightLimitMs = 60000;
constexpr ui::Millis kImportExportLimitMs = 120000;
} // namespace

Task<ApiResponse> list(const Json& filters) {
  return api().get("/buyers",
                   picked(filters, {"limit", "search", "segment_id", "sort", "sort_dir"}));
}
Task<ApiResponse> get(std::string_view id) {
  return api().get(fillPath("/buyers/{}", {id}));
}
Task<ApiResponse> create(const Json& record) {
  return api().post("/buyers", record);
}
Task<ApiResponse> update(std::string_view id, const Json& record) {
  return api().patch(fillPath("/buyers/{}", {id}), record);
}
Task<ApiResponse> delete_(std::string_view id, bool force) {
  QueryParams query;
  if (force) query.emplace_back("force", "true");
  return api().delete_(fillPath("/buyers/{}", {id}), queried(std::move(query)));
}
Task<ApiResponse> merge(std::string_view id, const std::vector<std::string>& duplicateIds,
                        bool dryRun) {
  return api().post(fillPath("/buyers/{}/merge", {id}),
                    json{{"duplicate_ids", duplicateIds}, {"dry_run", dryRun}});
}
Task<ApiResponse> sendInvite(std::string_view id) {
  return api().post(fillPath("/buyers/{}/invite", {id}));
}
Task<ApiResponse> requestData(std::string_view id) {
  return api().post(fillPath("/buyers/{}/gdpr-request", {id}));
}
Task<ApiResponse> erase(std::string_view id) {
  return api().post(fillPath("/buyers/{}/gdpr-erase", {id}));
}
Task<ApiResponse> bulk(const Json& record) {
  return api().post("/buyers/bulk", record);
}
Task<ApiResponse> exportCsv(const Json& filters) {
  RequestOptions options;
  options.query = queryFromFilters(filters, /*skipEmptyText=*/true);
  options.responseType = ResponseType::Binary;
  options.timeoutMs = kImportExportLimitMs;
  return api().post("/buyers/export", HttpBody(), std::move(options));
}
Task<ApiResponse> importPreflight(MultipartForm form) {
  return api().post("/buyers/import/preflight", HttpBody::multipart(std::move(form)),
                    limit(kPreflightLimitMs));
}
Task<ApiResponse> importCsv(MultipartForm form) {
  return api().post("/buyers/import", HttpBody::multipart(std::move(form)),
                    limit(kImportExportLimitMs));
}

Task<ApiResponse> segments::list() {
  return api().get("/buyers/segments");
}
Task<ApiResponse> segments::get(std::string_view id) {
  return api().get(fillPath("/buyers/segments/{}", {id}));
}
Task<ApiResponse> segments::create(const Json& record) {
  return api().post("/buyers/segments", record);
}
Task<ApiResponse> segments::update(std::string_view id, const Json& record) {
  return api().patch(fillPath("/buyers/segments/{}", {id}), record);
}
Task<ApiResponse> segments::delete_(std::string_view id) {
  return api().delete_(fillPath("/buyers/segments/{}", {id}));
}
Task<ApiResponse> segments::evaluate(const Json& record) {
  return api().post("/buyers/segments/evaluate", record);
}

Task<ApiResponse> storeCredit::adjust(std::string_view id, const Json& record) {
  return api().post(fillPath("/buyers/{}/store-credit/adjust", {id}), record);
}
Task<ApiResponse> storeCredit::transactions(std::string_view id) {
  return api().get(fillPath("/buyers/{}/store-credit/transactions", {id}));
}

} // namespace vx::api::customerAPI
