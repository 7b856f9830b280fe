#pragma once

#include "ui/core/api/api_response.h"
#include "ui/core/api/request_options.h"
#include "ui/runtime/task.h"

#include <nlohmann/json.hpp>
#include <string_view>

namespace vx::api {

// Suppliers and purchase orders.
namespace supplierAPI {
using Json = nlohmann::json;
ui::Task<ApiResponse> list(const Json& filters = Json::object());
ui::Task<ApiResponse> get(std::string_view id);
ui::Task<ApiResponse> profile(std::string_view id);
ui::Task<ApiResponse> create(const Json& record, RequestOptions options = RequestOptions());
ui::Task<ApiResponse> update(std::string_view id, const Json& record,
                             RequestOptions options = RequestOptions());
ui::Task<ApiResponse> delete_(std::string_view id);
} // namespace supplierAPI

namespace purchaseOrderAPI {
using Json = nlohmann::json;
ui::Task<ApiResponse> list(const Json& filters = Json::object());
ui::Task<ApiResponse> get(std::string_view id);
ui::Task<ApiResponse> create(const Json& record, RequestOptions options = RequestOptions());
ui::Task<ApiResponse> update(std::string_view id, const Json& record,
                             RequestOptions options = RequestOptions());
ui::Task<ApiResponse> delete_(std::string_view id);
ui::Task<ApiResponse> exportPdf(std::string_view id); // bytes
ui::Task<ApiResponse> receiveGoods(std::string_view id, const Json& record);
ui::Task<ApiResponse> send(std::string_view id);
ui::Task<ApiResponse> fulfill(std::string_view id);
// Orders that other businesses placed with this one.
ui::Task<ApiResponse> incoming(const Json& filters = Json::object());
// The supplier's page, opened from a shared link without signing in.
ui::Task<ApiResponse> getByShareToken(std::string_view token);
ui::Task<ApiResponse> acceptByShareToken(std::string_view token);
ui::Task<ApiResponse> declineByShareToken(std::string_view token, std::string_view reason = {});
} // namespace purchaseOrderAPI

} // namespace vx::api
