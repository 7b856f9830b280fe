#pragma once

#include "ui/core/api/api_response.h"
#include "ui/core/api/http_body.h"
#include "ui/runtime/task.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace vx::api {

// The online store: themes, media files, navigation menus and pages.
namespace themeAPI {
using Json = nlohmann::json;
ui::Task<Response> list();      // `themes`, `live_theme_id`
ui::Task<Response> templates(); // `templates`
ui::Task<Response> get(std::string_view id);
ui::Task<Response> create(const Json& record = Json::object());
ui::Task<Response> update(std::string_view id, const Json& record);
ui::Task<Response> publish(std::string_view id); // the published theme
ui::Task<Response> duplicate(std::string_view id);
ui::Task<Response> delete_(std::string_view id);
} // namespace themeAPI

namespace mediaAPI {
using Json = nlohmann::json;
ui::Task<Response> list(const Json& filters = Json::object());
ui::Task<Response> update(std::string_view id, const Json& record);
ui::Task<Response> delete_(std::string_view id);
// Uploads the file (multipart field "file", 60 s limit) and resolves with the media record: the
// answer's `asset`, else one made from the answer and the file (see mediaRecordFrom). With an
// alternative text and an id, the text is then set with update() and that answer's body is the
// result; if setting it fails, the record is.
ui::Task<Result<Json>> upload(UploadFile file, std::optional<std::string> alt = std::nullopt);

// The media record for an upload answer that holds no `asset`.
Json mediaRecordFrom(const Json& answer, const UploadFile& file,
                     const std::optional<std::string>& alt, const std::string& uploadedAt);
} // namespace mediaAPI

// These two resolve with the body, or with nothing.
namespace menuAPI {
using Json = nlohmann::json;
ui::Task<Result<Json>> list(); // the body's `menus`, else the body
ui::Task<Result<Json>> get(std::string_view id);
ui::Task<Result<Json>> create(const Json& record);
ui::Task<Result<Json>> update(std::string_view id, const Json& record);
ui::Task<Result<void>> delete_(std::string_view id);
} // namespace menuAPI

namespace pageAPI {
using Json = nlohmann::json;
ui::Task<Result<Json>> list(const Json& filters = Json::object());
ui::Task<Result<Json>> get(std::string_view id);
ui::Task<Result<Json>> create(const Json& record);
ui::Task<Result<Json>> update(std::string_view id, const Json& record);
ui::Task<Result<void>> delete_(std::string_view id);
} // namespace pageAPI

} // namespace vx::api
