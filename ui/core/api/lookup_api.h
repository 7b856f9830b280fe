#pragma once

#include "ui/core/api/api_response.h"
#include "ui/core/api/request_options.h"
#include "ui/runtime/task.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vx::api {

// Search and lookups.
namespace searchAPI {
ui::Task<Response> users(std::string_view q); // at most 10
} // namespace searchAPI

namespace accountSearchAPI {
ui::Task<Response> search(std::string_view q, std::optional<int> limit = std::nullopt,
                          std::optional<std::string> type = std::nullopt);
ui::Task<Response> resolve(const std::vector<std::string>& ids);
} // namespace accountSearchAPI

namespace placesAPI {
// Address suggestions; `country` and `types` are sent when not empty.
ui::Task<Response> autocomplete(std::string_view input, std::string_view country = {},
                                std::string_view types = {});
ui::Task<Response> details(std::string_view placeId);
} // namespace placesAPI

namespace categoryAPI {
ui::Task<Response> list(RequestOptions options = RequestOptions());
ui::Task<Response> get(std::string_view id);
} // namespace categoryAPI

namespace reviewAPI {
ui::Task<Response> listByProduct(std::string_view productId,
                                 const nlohmann::json& filters = nlohmann::json::object());
} // namespace reviewAPI

} // namespace vx::api
