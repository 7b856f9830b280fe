/*
 * Sends the online store's requests for themes, media files, menus and pages. Theme calls and the
 * media list, update and delete return the plain Response, while menu and page calls reduce it to
 * its body or to nothing. Two functions are coroutines that look into the answer:
 * mediaAPI::upload(), which may follow the upload with an update, and menuAPI::list(), which
 * unwraps the list. The helpers at the top build the upload form and the parts of a media record.
 */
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
// The container named in this query is the same text that mediaRecordFrom() writes into its
// record; change both together.
constexpr const char* kThemeUploadPath = "/storage/upload?container=theme-assets";

// ISO 8601 in UTC with milliseconds, as the backend writes its own times.
std::string isoTime(ui::Millis wallMs) {
  std::time_t seconds = static_cast<std::time_t>(wallMs / 1000);
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  // tm_year counts from 1900 and tm_mon from 0, hence the additions. For wallMs 1500, seconds is 1
  // and the remainder 500, which gives 1970-01-01T00:00:01.500Z.
  return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:03}Z", utc.tm_year + 1900,
                     utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec,
                     static_cast<int>(wallMs % 1000));
}

// Gives the first non-empty string found under key, then otherKey. A missing, empty or non-string
// value counts as not found, and "" is the result when neither key serves. With {"blob_url": "",
// "url": "u"} and both keys the result is "u".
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

Task<Response> themeAPI::list() {
  return api().get("/sellers/me/themes");
}
Task<Response> themeAPI::templates() {
  return api().get("/sellers/me/themes/templates");
}
Task<Response> themeAPI::get(std::string_view id) {
  return api().get(fillPath("/sellers/me/themes/{}", {id}));
}
Task<Response> themeAPI::create(const Json& record) {
  return api().post("/sellers/me/themes", recordOrEmpty(record));
}
Task<Response> themeAPI::update(std::string_view id, const Json& record) {
  return api().patch(fillPath("/sellers/me/themes/{}", {id}), record);
}
Task<Response> themeAPI::publish(std::string_view id) {
  return api().post(fillPath("/sellers/me/themes/{}/publish", {id}));
}
Task<Response> themeAPI::duplicate(std::string_view id) {
  return api().post(fillPath("/sellers/me/themes/{}/duplicate", {id}));
}
Task<Response> themeAPI::delete_(std::string_view id) {
  return api().delete_(fillPath("/sellers/me/themes/{}", {id}));
}

// Media

Task<Response> mediaAPI::list(const Json& filters) {
  return api().get("/sellers/me/media", filtered(filters));
}
Task<Response> mediaAPI::update(std::string_view id, const Json& record) {
  return api().patch(fillPath("/sellers/me/media/{}", {id}), record);
}
Task<Response> mediaAPI::delete_(std::string_view id) {
  return api().delete_(fillPath("/sellers/me/media/{}", {id}));
}

json mediaAPI::mediaRecordFrom(const Json& answer, const UploadFile& file,
                               const std::optional<std::string>& alt,
                               const std::string& uploadedAt) {
  // An answer without a uuid gives an empty _id, which makes upload() skip the update of the
  // alternative text.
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

// The file is taken by value so that it lives in the coroutine's frame: its name, type and size
// are needed again after the first co_await.
Task<Result<json>> mediaAPI::upload(UploadFile file, std::optional<std::string> alt) {
  Response response = co_await api().post(kThemeUploadPath, HttpBody::multipart(fileForm(file)),
                                          limit(kUploadLimitMs));
  if (!response) co_return response.error();

  json& data = response->data;
  json record;
  // The checks guard data["asset"]: on a non-const object [] would insert a missing key, and on a
  // string or number it throws.
  if (data.is_object() && data.contains("asset") && data["asset"].is_object()) {
    record = data["asset"];
  } else {
    ui::Loop* loop = ui::Loop::current();
    // The time comes from the current loop's wall clock, so this branch has to run where
    // ui::Loop::current() yields a loop.
    record = mediaRecordFrom(data, file, alt, isoTime(loop->clock().wallNow()));
  }
  const std::string id = textOr(record, "_id");
  // Only an absent text skips the update; an empty one is still sent. Without an id there is no
  // path to update.
  if (!alt || id.empty()) co_return record;

  Response answer = co_await mediaAPI::update(id, altRecord(*alt));
  if (answer) co_return std::move(answer->data);
  // Logged and not returned as an error, because the file is already stored and a caller that
  // tried again would upload it a second time.
  logWarn("media: the file was uploaded but its alternative text was not saved: {}",
          answer.error().message());
  co_return record;
}

// Menus

Task<Result<json>> menuAPI::list() {
  Response response = co_await api().get("/menus");
  if (!response) co_return response.error();
  json& data = response->data;
  // {"menus": [1, 2]} resolves to [1, 2], while a bare array falls through and resolves as it is.
  if (data.is_object() && data.contains("menus")) co_return std::move(data["menus"]);
  co_return std::move(data);
}
Task<Result<json>> menuAPI::get(std::string_view id) {
  return bodyOf(api().get(fillPath("/menus/{}", {id})));
}
Task<Result<json>> menuAPI::create(const Json& record) {
  return bodyOf(api().post("/menus", record));
}
Task<Result<json>> menuAPI::update(std::string_view id, const Json& record) {
  return bodyOf(api().put(fillPath("/menus/{}", {id}), record));
}
Task<Result<void>> menuAPI::delete_(std::string_view id) {
  // Success carries no value here, so a body in the answer is not passed on; a caller learns only
  // whether the call failed.
  return nothing(api().delete_(fillPath("/menus/{}", {id})));
}

// Pages

Task<Result<json>> pageAPI::list(const Json& filters) {
  // Unlike menuAPI::list(), this looks for no wrapper key, so the caller gets the body in the
  // shape the backend sent.
  return bodyOf(api().get("/pages", filtered(filters)));
}
Task<Result<json>> pageAPI::get(std::string_view id) {
  return bodyOf(api().get(fillPath("/pages/{}", {id})));
}
Task<Result<json>> pageAPI::create(const Json& record) {
  return bodyOf(api().post("/pages", record));
}
Task<Result<json>> pageAPI::update(std::string_view id, const Json& record) {
  return bodyOf(api().put(fillPath("/pages/{}", {id}), record));
}
Task<Result<void>> pageAPI::delete_(std::string_view id) {
  return nothing(api().delete_(fillPath("/pages/{}", {id})));
}

} // namespace vx::api
