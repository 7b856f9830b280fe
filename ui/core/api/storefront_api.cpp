#include "ui/core/api/storefront_api.h"

#include "ui/core/api/operation_support.h"
#include "ui/runtime/log.h"

#include <ctime>
#include <fmt/format.h>

namespace vx::api {

using namespace detail;
using ui::Task;

namespace {

constexpr ui::Millis kUploadLimitMs = 60000;
constexpr const char* kThemeUploadPath = "/storage/upload?container=theme-assets";

// ISO 8601 in UTC with milliseconds, as the backend writes its own times.
std::string isoTime(ui::Millis wallMs) {
  std::time_t seconds = static_cast<std::time_t>(wallMs / 1000);
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:03}Z", utc.tm_year + 1900,
                     utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec,
                     static_cast<int>(wallMs % 1000));
}

std::string textOr(const json& object, const char* key, const char* otherKey = nullptr) {
  if (object.is_object()) {
    for (const char* k : {key, otherKey}) {
      if (!k) continue;
      auto it = object.find(k);
      if (it != object.end() && it->is_string() && !it->get<std::string>().empty())
        return it->get<std::string>();
    }
  }
  return "";
}

MultipartForm fileForm(const UploadFile& file) {
  MultipartForm form;
  form.push_back(FormPart::file("file", file.filename, file.contentType, file.bytes));
  return form;
}

json altRecord(const std::string& alt) {
  return json{{"alt", alt}};
}

} // namespace

// Themes

Task<ApiResponse> themeAPI::list() {
  return api().get("/sellers/me/themes");
}
Task<ApiResponse> themeAPI::templates() {
  return api().get("/sellers/me/themes/templates");
}
Task<ApiResponse> themeAPI::get(std::string_view id) {
  return api().get(fillPath("/sellers/me/themes/{}", {id}));
}
Task<ApiResponse> themeAPI::create(const Json& record) {
  return api().post("/sellers/me/themes", recordOrEmpty(record));
}
Task<ApiResponse> themeAPI::update(std::string_view id, const Json& record) {
  return api().patch(fillPath("/sellers/me/themes/{}", {id}), record);
}
Task<ApiResponse> themeAPI::publish(std::string_view id) {
  return api().post(fillPath("/sellers/me/themes/{}/publish", {id}));
}
Task<ApiResponse> themeAPI::duplicate(std::string_view id) {
  return api().post(fillPath("/sellers/me/themes/{}/duplicate", {id}));
}
Task<ApiResponse> themeAPI::delete_(std::string_view id) {
  return api().delete_(fillPath("/sellers/me/themes/{}", {id}));
}

// Media

Task<ApiResponse> mediaAPI::list(const Json& filters) {
  return api().get("/sellers/me/media", filtered(filters));
}
Task<ApiResponse> mediaAPI::update(std::string_view id, const Json& record) {
  return api().patch(fillPath("/sellers/me/media/{}", {id}), record);
}
Task<ApiResponse> mediaAPI::delete_(std::string_view id) {
  return api().delete_(fillPath("/sellers/me/media/{}", {id}));
}

json mediaAPI::mediaRecordFrom(const Json& answer, const UploadFile& file,
                               const std::optional<std::string>& alt,
                               const std::string& uploadedAt) {
  return json{{"_id", textOr(answer, "uuid")},
              {"seller_id", ""},
              {"blob_url", textOr(answer, "blob_url", "url")},
              {"container", "theme-assets"},
              {"filename", file.filename},
              {"content_type", file.contentType},
              {"size", file.bytes.size()},
              {"alt", alt.value_or("")},
              {"uploaded_at", uploadedAt}};
}

Task<json> mediaAPI::upload(UploadFile file, std::optional<std::string> alt) {
  ApiResponse response = co_await api().post(kThemeUploadPath, HttpBody::multipart(fileForm(file)),
                                             limit(kUploadLimitMs));

  json record;
  if (response.data.is_object() && response.data.contains("asset") &&
      response.data["asset"].is_object()) {
    record = response.data["asset"];
  } else {
    ui::Loop* loop = ui::Loop::current();
    record = mediaRecordFrom(response.data, file, alt, isoTime(loop->clock().wallNow()));
  }
  const std::string id = textOr(record, "_id");
  if (!alt || id.empty()) co_return record;

  std::optional<json> updated;
  try {
    ApiResponse answer = co_await mediaAPI::update(id, altRecord(*alt));
    updated = std::move(answer.data);
  } catch (const std::exception& e) {
    logWarn("media: the file was uploaded but its alternative text was not saved: {}", e.what());
  }
  co_return updated ? std::move(*updated) : std::move(record);
}

// Menus

Task<json> menuAPI::list() {
  ApiResponse response = co_await api().get("/menus");
  if (response.data.is_object() && response.data.contains("menus"))
    co_return std::move(response.data["menus"]);
  co_return std::move(response.data);
}
Task<json> menuAPI::get(std::string_view id) {
  return bodyOf(api().get(fillPath("/menus/{}", {id})));
}
Task<json> menuAPI::create(const Json& record) {
  return bodyOf(api().post("/menus", record));
}
Task<json> menuAPI::update(std::string_view id, const Json& record) {
  return bodyOf(api().put(fillPath("/menus/{}", {id}), record));
}
Task<void> menuAPI::delete_(std::string_view id) {
  return nothing(api().delete_(fillPath("/menus/{}", {id})));
}

// Pages

Task<json> pageAPI::list(const Json& filters) {
  return bodyOf(api().get("/pages", filtered(filters)));
}
Task<json> pageAPI::get(std::string_view id) {
  return bodyOf(api().get(fillPath("/pages/{}", {id})));
}
Task<json> pageAPI::create(const Json& record) {
  return bodyOf(api().post("/pages", record));
}
Task<json> pageAPI::update(std::string_view id, const Json& record) {
  return bodyOf(api().put(fillPath("/pages/{}", {id}), record));
}
Task<void> pageAPI::delete_(std::string_view id) {
  return nothing(api().delete_(fillPath("/pages/{}", {id})));
}

} // namespace vx::api
