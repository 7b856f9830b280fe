#pragma once

#include "ui/core/api/api_response.h"
#include "ui/core/api/request_options.h"
#include "ui/runtime/task.h"

#include <nlohmann/json.hpp>
#include <string_view>

namespace vx::api {

// Vouchers, automatic discounts and gift cards.
namespace voucherAPI {
using Json = nlohmann::json;
ui::Task<ApiResponse> list(const Json& filters = Json::object());
ui::Task<ApiResponse> get(std::string_view id);
ui::Task<ApiResponse> create(const Json& record, RequestOptions options = RequestOptions());
ui::Task<ApiResponse> update(std::string_view id, const Json& record,
                             RequestOptions options = RequestOptions());
ui::Task<ApiResponse> delete_(std::string_view id);
} // namespace voucherAPI

namespace discountAPI {
using Json = nlohmann::json;
ui::Task<ApiResponse> list(const Json& filters = Json::object());
ui::Task<ApiResponse> get(std::string_view id);
ui::Task<ApiResponse> create(const Json& record);
ui::Task<ApiResponse> update(std::string_view id, const Json& record);
ui::Task<ApiResponse> delete_(std::string_view id);
} // namespace discountAPI

namespace giftCardAPI {
using Json = nlohmann::json;
ui::Task<ApiResponse> list(const Json& filters = Json::object());
ui::Task<ApiResponse> get(std::string_view id);
ui::Task<ApiResponse> create(const Json& record, RequestOptions options = RequestOptions());
ui::Task<ApiResponse> update(std::string_view id, const Json& record,
                             RequestOptions options = RequestOptions());
ui::Task<ApiResponse> deactivate(std::string_view id);
ui::Task<ApiResponse> sendNotification(std::string_view id);
ui::Task<ApiResponse> lookup(std::string_view code);
ui::Task<ApiResponse> redeem(const Json& record);
} // namespace giftCardAPI

} // namespace vx::api
