/*
 * Sends the assistant's conversation, import and reconciliation requests and unwraps the answers.
 * Each call builds one client request and passes its task through bodyOf, which yields the JSON
 * body, or nothing, which yields success or an error without a value. Sending a message, the
 * imports and the proposal carry an explicit time limit. Titles are the one input edited here;
 * message records go out as given.
 */
#include "ui/core/api/nivo_api.h"

#include "ui/core/api/operation_support.h"

namespace vx::api {

using namespace detail;
using ui::Task;

namespace {

constexpr ui::Millis kReplyLimitMs = 90000;
constexpr ui::Millis kImportLimitMs = 65000;

// Names the six ASCII blanks directly, so the result doesn't depend on the locale, and no byte of
// a multi-byte UTF-8 character matches.
bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

} // namespace

std::string nivoAPI::conversationTitle(std::string_view title) {
  while (!title.empty() && isBlank(title.front()))
    title.remove_prefix(1);
  while (!title.empty() && isBlank(title.back()))
    title.remove_suffix(1);
  std::size_t characters = 0;
  for (std::size_t i = 0; i < title.size(); ++i) {
    // UTF-8 continuation bytes have 10 as their top two bits: in é, 0xC3 counts as a character and
    // 0xA9 does not.
    const bool continuation = (static_cast<unsigned char>(title[i]) & 0xC0) == 0x80;
    // The count is compared before it is raised, so the cut falls on the first byte of character
    // 61 and never inside a character. A title of exactly 60 characters is returned whole.
    if (!continuation && characters++ == kTitleLimit) return std::string(title.substr(0, i));
  }
  return std::string(title);
}

Task<Result<json>> nivoAPI::list(RequestOptions options) {
  return bodyOf(api().get("/sellers/me/nivo/conversations", std::move(options)));
}
Task<Result<json>> nivoAPI::create(std::optional<std::string> title) {
  json body = json::object();
  // A title of blanks alone is still sent, as an empty string; without a title the key is absent.
  if (title) body["title"] = conversationTitle(*title);
  return bodyOf(api().post("/sellers/me/nivo/conversations", body));
}
Task<Result<json>> nivoAPI::get(std::string_view id, RequestOptions options) {
  return bodyOf(api().get(fillPath("/sellers/me/nivo/conversations/{}", {id}), std::move(options)));
}
Task<Result<void>> nivoAPI::remove(std::string_view id, RequestOptions options) {
  return nothing(
      api().delete_(fillPath("/sellers/me/nivo/conversations/{}", {id}), std::move(options)));
}
Task<Result<json>> nivoAPI::send(std::string_view id, const Json& message, RequestOptions options) {
  return bodyOf(api().post(fillPath("/sellers/me/nivo/conversations/{}/messages", {id}), message,
                           withLimit(std::move(options), kReplyLimitMs)));
}
Task<Result<json>> nivoAPI::themeCapability(RequestOptions options) {
  return bodyOf(api().get("/sellers/me/nivo/theme-capability", std::move(options)));
}
Task<Result<json>> nivoAPI::importProductPhoto(std::string_view token) {
  // There are no caller options to extend here, so limit supplies them from the time alone.
  return bodyOf(api().post("/sellers/me/nivo/product-photos/import", json{{"token", token}},
                           limit(kImportLimitMs)));
}
Task<Result<json>> nivoAPI::importThemeMedia(std::string_view token, const Json& editorContext) {
  return bodyOf(api().post("/sellers/me/nivo/theme-media/import",
                           json{{"token", token}, {"editor_context", editorContext}},
                           limit(kImportLimitMs)));
}

Task<Result<json>> nivoReconciliationJobsAPI::start(std::string_view requestId,
                                                    std::string_view accountKey) {
  return bodyOf(api().post("/sellers/me/nivo/reconciliation-jobs",
                           json{{"request_id", requestId}, {"account_key", accountKey}}));
}
Task<Result<json>> nivoReconciliationJobsAPI::get(std::string_view id) {
  return bodyOf(api().get(fillPath("/sellers/me/nivo/reconciliation-jobs/{}", {id})));
}
Task<Result<json>>
nivoReconciliationJobsAPI::propose(std::string_view accountKey,
                                   const std::vector<std::string>& transactionIds) {
  return bodyOf(api().post("/sellers/me/nivo/reconciliation-proposals",
                           json{{"account_key", accountKey}, {"transaction_ids", transactionIds}},
                           limit(kReplyLimitMs)));
}

} // namespace vx::api
