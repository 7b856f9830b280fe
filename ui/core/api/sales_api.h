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
ui::Task<Response> list(const Json& filters = Json::object());
ui::Task<Response> get(std::string_view id);
ui::Task<Response> create(const Json& record);
ui::Task<Response> updateDraft(std::string_view id, const Json& record);
ui::Task<Response> deleteDraft(std::string_view id);
ui::Task<Response> cancel(std::string_view id);
ui::Task<Response> setShippingQuote(std::string_view id, double shippingCost);
ui::Task<Response> fulfill(std::string_view id, const Json& record = Json::object());
ui::Task<Response> archive(std::string_view id);
ui::Task<Response> unarchive(std::string_view id);
ui::Task<Response> addNote(std::string_view id, std::string_view note);
ui::Task<Response> updateTags(std::string_view id, const std::vector<std::string>& tags);
ui::Task<Response> sendInvoice(std::string_view id);
ui::Task<Response> markPaid(std::string_view id);
// Asks the backend to send the order to the tax authority's eTIMS again.
ui::Task<Response> retryEtims(std::string_view id);
ui::Task<Response> downloadInvoicePdf(std::string_view id); // bytes
ui::Task<Response> abandonedCheckouts(const Json& filters = Json::object());
ui::Task<Response> sendRecovery(std::string_view id);
} // namespace orderAPI

namespace invoiceAPI {
using Json = nlohmann::json;
ui::Task<Response> list(const Json& filters = Json::object());
ui::Task<Response> get(std::string_view id);
ui::Task<Response> create(const Json& record);
ui::Task<Response> update(std::string_view id, const Json& record);
ui::Task<Response> deleteDraft(std::string_view id);
ui::Task<Response> send(std::string_view id);
ui::Task<Response> markPaid(std::string_view id);
ui::Task<Response> void_(std::string_view id, std::string_view reason);
ui::Task<Response> remind(std::string_view id);
ui::Task<Response> searchCustomers(std::optional<std::string> q = std::nullopt);
ui::Task<Response> unbilledOrders(std::string_view customerId);
} // namespace invoiceAPI

namespace posAPI {
using Json = nlohmann::json;
ui::Task<Response> checkout(const Json& record);
ui::Task<Response> sale(const Json& record);
ui::Task<Response> paymentStatus(std::string_view orderId);
// Asks M-Pesa to prompt the customer's phone again; `phone` is sent when given.
ui::Task<Response> retryStk(std::string_view orderId,
                            std::optional<std::string> phone = std::nullopt);
ui::Task<Response> validateVoucher(const Json& record);
} // namespace posAPI

} // namespace vx::api
