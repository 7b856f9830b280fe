/*
 * Declares the supplier and purchase order calls, each resolving with a Response that holds either
 * the answer or an Error. The id and token views are read while the function runs, since the path
 * is built before the task is returned, so they need not outlive the call itself. Calls without an
 * options parameter cannot be given a time limit or an abort signal.
 */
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
ui::Task<Response> list(const Json& filters = Json::object());
ui::Task<Response> get(std::string_view id);
ui::Task<Response> profile(std::string_view id);
ui::Task<Response> create(const Json& record, RequestOptions options = RequestOptions());
ui::Task<Response> update(std::string_view id, const Json& record,
                          RequestOptions options = RequestOptions());
ui::Task<Response> delete_(std::string_view id);
} // namespace supplierAPI

namespace purchaseOrderAPI {
using Json = nlohmann::json;
ui::Task<Response> list(const Json& filters = Json::object());
ui::Task<Response> get(std::string_view id);
ui::Task<Response> create(const Json& record, RequestOptions options = RequestOptions());
ui::Task<Response> update(std::string_view id, const Json& record,
                          RequestOptions options = RequestOptions());
ui::Task<Response> delete_(std::string_view id);
// Read them from the response's body field; its data stays null.
ui::Task<Response> exportPdf(std::string_view id); // bytes
ui::Task<Response> receiveGoods(std::string_view id, const Json& record);
ui::Task<Response> send(std::string_view id);
ui::Task<Response> fulfill(std::string_view id);
// Orders that other businesses placed with this one.
ui::Task<Response> incoming(const Json& filters = Json::object());
// The supplier's page, opened from a shared link without signing in.
ui::Task<Response> getByShareToken(std::string_view token);
// Sends no body; the token in the path is what names the order.
ui::Task<Response> acceptByShareToken(std::string_view token);
// An omitted reason is still sent, as empty text.
ui::Task<Response> declineByShareToken(std::string_view token, std::string_view reason = {});
} // namespace purchaseOrderAPI

} // namespace vx::api
