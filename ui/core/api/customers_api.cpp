/*
 * Maps customers, their segments and their store credit onto the backend's "/buyers" paths, one
 * request per call. Records pass through as given, and edits go out as PATCH. Export and the two
 * import steps carry CSV files, so they set time limits of their own.
 */
#include "ui/core/api/customers_api.h"

#include "ui/core/api/operation_support.h"

namespace vx::api::customerAPI {

using namespace detail;
using ui::Task;

namespace {
// In milliseconds: 60000 is 60 s for the preflight, and the import and export get twice that.
constexpr ui::Millis kPreflightLimitMs = 60000;
constexpr ui::Millis kImportExportLimitMs = 120000;
} // namespace

Task<Response> list(const Json& filters) {
  // A filter not named here is silently left out: {"limit": 50, "page": 2} sends only limit=50.
  // Extend this list when adding one.
  return api().get("/buyers",
                   picked(filters, {"limit", "search", "segment_id", "sort", "sort_dir"}));
}
Task<Response> get(std::string_view id) {
  return api().get(fillPath("/buyers/{}", {id}));
}
Task<Response> create(const Json& record) {
  return api().post("/buyers", record);
}
Task<Response> update(std::string_view id, const Json& record) {
  return api().patch(fillPath("/buyers/{}", {id}), record);
}
Task<Response> delete_(std::string_view id, bool force) {
  QueryParams query;
  // The parameter is left out when not forcing, never sent as "false".
  if (force) query.emplace_back("force", "true");
  return api().delete_(fillPath("/buyers/{}", {id}), queried(std::move(query)));
}
Task<Response> merge(std::string_view id, const std::vector<std::string>& duplicateIds,
                     bool dryRun) {
  // `dry_run` is sent either way, so a real merge says false explicitly.
  return api().post(fillPath("/buyers/{}/merge", {id}),
                    json{{"duplicate_ids", duplicateIds}, {"dry_run", dryRun}});
}
Task<Response> sendInvite(std::string_view id) {
  return api().post(fillPath("/buyers/{}/invite", {id}));
}
Task<Response> requestData(std::string_view id) {
  return api().post(fillPath("/buyers/{}/gdpr-request", {id}));
}
Task<Response> erase(std::string_view id) {
  return api().post(fillPath("/buyers/{}/gdpr-erase", {id}));
}
Task<Response> bulk(const Json& record) {
  return api().post("/buyers/bulk", record);
}
Task<Response> exportCsv(const Json& filters) {
  RequestOptions options;
  options.query = queryFromFilters(filters, /*skipEmptyText=*/true);
  // With a binary answer the CSV is in the response's `body`, and `data` is null.
  options.responseType = ResponseType::Binary;
  options.timeoutMs = kImportExportLimitMs;
  return api().post("/buyers/export", HttpBody(), std::move(options));
}
// The form is moved into the request, so preflight and import each need one of their own.
Task<Response> importPreflight(MultipartForm form) {
  return api().post("/buyers/import/preflight", HttpBody::multipart(std::move(form)),
                    limit(kPreflightLimitMs));
}
Task<Response> importCsv(MultipartForm form) {
  return api().post("/buyers/import", HttpBody::multipart(std::move(form)),
                    limit(kImportExportLimitMs));
}

Task<Response> segments::list() {
  return api().get("/buyers/segments");
}
// The `segments::` qualifier matters: a plain get(id) here would redefine the customer one above.
Task<Response> segments::get(std::string_view id) {
  return api().get(fillPath("/buyers/segments/{}", {id}));
}
Task<Response> segments::create(const Json& record) {
  return api().post("/buyers/segments", record);
}
Task<Response> segments::update(std::string_view id, const Json& record) {
  return api().patch(fillPath("/buyers/segments/{}", {id}), record);
}
Task<Response> segments::delete_(std::string_view id) {
  return api().delete_(fillPath("/buyers/segments/{}", {id}));
}
// No segment id goes out, so the record must hold everything to evaluate.
Task<Response> segments::evaluate(const Json& record) {
  return api().post("/buyers/segments/evaluate", record);
}

// The id is the customer's, here and in transactions().
Task<Response> storeCredit::adjust(std::string_view id, const Json& record) {
  return api().post(fillPath("/buyers/{}/store-credit/adjust", {id}), record);
}
Task<Response> storeCredit::transactions(std::string_view id) {
  return api().get(fillPath("/buyers/{}/store-credit/transactions", {id}));
}

} // namespace vx::api::customerAPI
