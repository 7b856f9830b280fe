#pragma once

#include "ui/core/api/api_response.h"
#include "ui/core/api/http_body.h"
#include "ui/runtime/task.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace vx::api {

// Saved print templates of order documents. Resolves with the body, or with nothing.
namespace printTemplateAPI {
using Json = nlohmann::json;
// The body's `templates`, or an empty list; `type` is sent when given.
ui::Task<Result<Json>> list(std::optional<std::string> type = std::nullopt);
ui::Task<Result<Json>> get(std::string_view id);
ui::Task<Result<Json>> create(const Json& record);
ui::Task<Result<void>> update(std::string_view id, const Json& record);
ui::Task<Result<void>> delete_(std::string_view id);
} // namespace printTemplateAPI

// File uploads (multipart field "file", 60 s limit).
namespace storageAPI {
// Into the "seller-assets" container, whatever a screen calls its pictures. Answer: `media` (with
// `blob_url` or `url`), or `asset`.
ui::Task<Response> upload(const UploadFile& file);
ui::Task<Response> uploadKYCDocument(const UploadFile& file);
} // namespace storageAPI

} // namespace vx::api
