/*
 * Turns print-template and upload calls into requests on the shared `api()`; the template calls
 * reduce the answer to its body, a list or nothing, and the uploads hand back the whole Response.
 */
#include "ui/core/api/documents_api.h"

#include "ui/core/api/operation_support.h"

namespace vx::api {

using namespace detail;
using ui::Task;

namespace {

constexpr ui::Millis kUploadLimitMs = 60000;

// Copies the file's bytes into the form, so the body does not depend on `file` once this returns.
HttpBody fileBody(const UploadFile& file) {
  MultipartForm form;
  form.push_back(FormPart::file("file", file.filename, file.contentType, file.bytes));
  return HttpBody::multipart(std::move(form));
}

} // namespace

// Print templates

Task<Result<json>> printTemplateAPI::list(std::optional<std::string> type) {
  // This is a coroutine, so `type` is taken by value: the copy lives in the frame across the
  // co_await.
  QueryParams query;
  if (type) query.emplace_back("type", *type);
  Response response = co_await api().get("/sellers/me/print-templates", queried(query));
  if (!response) co_return response.error();
  co_return arrayField(response->data, "templates");
}
// Not a coroutine: fillPath reads `id` during the call, before the task is returned.
Task<Result<json>> printTemplateAPI::get(std::string_view id) {
  return bodyOf(api().get(fillPath("/sellers/me/print-templates/{}", {id})));
}
Task<Result<json>> printTemplateAPI::create(const Json& record) {
  return bodyOf(api().post("/sellers/me/print-templates", record));
}
Task<Result<void>> printTemplateAPI::update(std::string_view id, const Json& record) {
  return nothing(api().put(fillPath("/sellers/me/print-templates/{}", {id}), record));
}
Task<Result<void>> printTemplateAPI::delete_(std::string_view id) {
  return nothing(api().delete_(fillPath("/sellers/me/print-templates/{}", {id})));
}

// Uploads

Task<Response> storageAPI::upload(const UploadFile& file) {
  return api().post("/storage/upload?container=seller-assets", fileBody(file),
                    limit(kUploadLimitMs));
}
Task<Response> storageAPI::uploadKYCDocument(const UploadFile& file) {
  return api().post("/storage/upload?container=kyc-documents", fileBody(file),
                    limit(kUploadLimitMs));
}

} // namespace vx::api
