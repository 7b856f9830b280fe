#pragma once

#include "ui/core/api/api_response.h"
#include "ui/runtime/task.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vx::api {

// Orders, customer invoices and the point of sale.
namespace orderAPI {
using Json = nlohmann::json;
// Sends only `page`, `limit` and `status` of the filters. Body: `orders`, `total`.
ui::Task<ApiResponse> list(const Json& filters = Json::object());
ui::Task<ApiResponse> get(std::string_view id);
ui::Task<ApiResponse> create(const Json& record);
ui::Task<ApiResponse> updateDraft(std::string_view id, const Json& record);
ui::Task<ApiResponse> deleteDraft(std::string_view id);
ui::Task<ApiResponse> cancel(std::string_view id);
ui::Task<ApiResponse> setShippingQuote(std::string_view id, double shippingCost);
ui::Task<ApiResponse> fulfill(std::string_view id, const Json& record = Json::object());
ui::Task<ApiResponse> archive(std::string_view id);
ui::Task<ApiResponse> unarchive(std::string_view id);
ui::Task<ApiResponse> addNote(std::string_view id, std::string_view note);
ui::Task<ApiResponse> updateTags(std::string_view id, const std::vector<std::string>& tags);
ui::Task<ApiResponse> sendInvoice(std::string_view id);
ui::Task<ApiResponse> markPaid(std::string_view id);
// Asks the backend to send the order to the tax authority's eTIMS again.
ui::Task<ApiResponse> retryEtims(std::string_view id);
ui::Task<ApiResponse> downloadInvoicePdf(std::string_view id); // bytes
ui::Task<ApiResponse> abandonedCheckouts(const Json& filters = Json::object());
ui::Task<ApiResponse> sendRecovery(std::string_view id);
} // namespace orderAPI

namespace invoiceAPI {
using Json = nlohmann::json;
ui::Task<ApiResponse> list(const Json& filters = Json::object());
ui::Task<ApiResponse> get(std::string_view id);
ui::Task<ApiResponse> create(const Json& record);
ui::Task<ApiResponse> update(std::string_view id, const Json& record);
ui::Task<ApiResponse> deleteDraft(std::string_view id);
ui::Task<ApiResponse> send(std::string_view id);
ui::Task<ApiResponse> markPaid(std::string_view id);
ui::Task<ApiResponse> void_(std::string_view id, std::string_view reason);
ui::Task<ApiResponse> remind(std::string_view id);
ui::Task<ApiResponse> searchCustomers(std::optional<std::string> q = std::nullopt);
ui::Task<ApiResponse> unbilledOrders(std::string_view customerId);
} // namespace invoiceAPI

namespace posAPI {
using Json = nlohmann::json;
ui::Task<ApiResponse> checkout(const Json& record);
ui::Task<ApiResponse> sale(const Json& record);
ui::Task<ApiResponse> paymentStatus(std::string_view orderId);
// Asks M-Pesa to prompt the customer's phone again; `phone` is sent when given.
ui::Task<ApiResponse> retryStk(std::string_view orderId,
                               std::optional<std::string> phone = std::nullopt);
ui::Task<ApiResponse> validateVoucher(const Json& record);
} // namespace posAPI

} // namespace vx::api
