#pragma once

#include "ui/core/api/request_options.h"
#include "ui/runtime/task.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vx::api {

// The Nivo assistant. These groups resolve with the body (or nothing), not the response.
namespace nivoAPI {
using Json = nlohmann::json;

// Longest conversation title sent, in characters.
inline constexpr std::size_t kTitleLimit = 60;

ui::Task<Result<Json>> list(RequestOptions options = RequestOptions());
// Sends `title` (trimmed, cut to kTitleLimit characters) when one is given, else an empty object.
ui::Task<Result<Json>> create(std::optional<std::string> title = std::nullopt);
ui::Task<Result<Json>> get(std::string_view id, RequestOptions options = RequestOptions());
ui::Task<Result<void>> remove(std::string_view id, RequestOptions options = RequestOptions());
// The caller's message record (`request_id`, `message`, `page_context`, ...); 90 s limit.
ui::Task<Result<Json>> send(std::string_view id, const Json& message,
                            RequestOptions options = RequestOptions());
ui::Task<Result<Json>> themeCapability(RequestOptions options = RequestOptions());
ui::Task<Result<Json>> importProductPhoto(std::string_view token); // 65 s limit
ui::Task<Result<Json>> importThemeMedia(std::string_view token, const Json& editorContext); // 65 s

// The title create() sends: trimmed, at most kTitleLimit characters (UTF-8 code points).
std::string conversationTitle(std::string_view title);
} // namespace nivoAPI

namespace nivoReconciliationJobsAPI {
using Json = nlohmann::json;
ui::Task<Result<Json>> start(std::string_view requestId, std::string_view accountKey);
ui::Task<Result<Json>> get(std::string_view id);
// The reconciliation proposal for a few statement transactions; 90 s limit.
ui::Task<Result<Json>> propose(std::string_view accountKey,
                               const std::vector<std::string>& transactionIds);
} // namespace nivoReconciliationJobsAPI

} // namespace vx::api
