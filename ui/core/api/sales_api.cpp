#include "ui/core/api/sales_api.h"

#include "ui/core/api/operation_support.h"

namespace vx::api {

using namespace detail;
using ui::Task;

// Orders

Task<ApiResponse> orderAPI::list(const Json& filters) {
  return api().get("/orders", picked(filters, {"page", "limit", "status"}));
}
Task<ApiResponse> orderAPI::get(std::string_view id) {
  return api().get(fillPath("/orders/{}", {id}));
}
Task<ApiResponse> orderAPI::create(const Json& record) {
  return api().post("/orders/seller", record);
}
Task<ApiResponse> orderAPI::updateDraft(std::string_view id, const Json& record) {
  return api().put(fillPath("/orders/{}/draft", {id}), record);
}
Task<ApiResponse> orderAPI::deleteDraft(std::string_view id) {
  return api().delete_(fillPath("/orders/{}", {id}));
}
Task<ApiResponse> orderAPI::cancel(std::string_view id) {
  return api().post(fillPath("/orders/{}/cancel", {id}));
}
Task<ApiResponse> orderAPI::setShippingQuote(std::string_view id, double shippingCost) {
  return api().post(fillPath("/orders/{}/shipping-quote", {id}),
                    json{{"shipping_cost", shippingCost}});
}
Task<ApiResponse> orderAPI::fulfill(std::string_view id, const Json& record) {
  return api().post(fillPath("/orders/{}/fulfill", {id}), recordOrEmpty(record));
}
Task<ApiResponse> orderAPI::archive(std::string_view id) {
  return api().post(fillPath("/orders/{}/archive", {id}));
}
Task<ApiResponse> orderAPI::unarchive(std::string_view id) {
  return api().post(fillPath("/orders/{}/unarchive", {id}));
}
Task<ApiResponse> orderAPI::addNote(std::string_view id, std::string_view note) {
  return api().post(fillPath("/orders/{}/notes", {id}), json{{"note", note}});
}
Task<ApiResponse> orderAPI::updateTags(std::string_view id, const std::vector<std::string>& tags) {
  return api().patch(fillPath("/orders/{}", {id}), json{{"tags", tags}});
}
Task<ApiResponse> orderAPI::sendInvoice(std::string_view id) {
  return api().post(fillPath("/orders/{}/send-invoice", {id}));
}
Task<ApiResponse> orderAPI::markPaid(std::string_view id) {
  return api().post(fillPath("/orders/{}/mark-paid", {id}));
}
Task<ApiResponse> orderAPI::retryEtims(std::string_view id) {
  return api().post(fillPath("/orders/{}/retry-etims", {id}));
}
Task<ApiResponse> orderAPI::downloadInvoicePdf(std::string_view id) {
  return api().get(fillPath("/orders/{}/invoice-pdf", {id}), expecting(ResponseType::Binary));
}
Task<ApiResponse> orderAPI::abandonedCheckouts(const Json& filters) {
  return api().get("/orders/abandoned", filtered(filters));
}
Task<ApiResponse> orderAPI::sendRecovery(std::string_view id) {
  return api().post(fillPath("/orders/{}/send-recovery", {id}));
}

// Invoices

Task<ApiResponse> invoiceAPI::list(const Json& filters) {
  return api().get("/invoices", filtered(filters));
}
Task<ApiResponse> invoiceAPI::get(std::string_view id) {
  return api().get(fillPath("/invoices/{}", {id}));
}
Task<ApiResponse> invoiceAPI::create(const Json& record) {
  return api().post("/invoices", record);
}
Task<ApiResponse> invoiceAPI::update(std::string_view id, const Json& record) {
  return api().put(fillPath("/invoices/{}", {id}), record);
}
Task<ApiResponse> invoiceAPI::deleteDraft(std::string_view id) {
  return api().delete_(fillPath("/invoices/{}", {id}));
}
Task<ApiResponse> invoiceAPI::send(std::string_view id) {
  return api().post(fillPath("/invoices/{}/send", {id}));
}
Task<ApiResponse> invoiceAPI::markPaid(std::string_view id) {
  return api().post(fillPath("/invoices/{}/mark-paid", {id}));
}
Task<ApiResponse> invoiceAPI::void_(std::string_view id, std::string_view reason) {
  return api().post(fillPath("/invoices/{}/void", {id}), json{{"reason", reason}});
}
Task<ApiResponse> invoiceAPI::remind(std::string_view id) {
  return api().post(fillPath("/invoices/{}/remind", {id}));
}
Task<ApiResponse> invoiceAPI::searchCustomers(std::optional<std::string> q) {
  QueryParams query;
  if (q) query.emplace_back("q", *q);
  return api().get("/invoices/customers/search", queried(std::move(query)));
}
Task<ApiResponse> invoiceAPI::unbilledOrders(std::string_view customerId) {
  return api().get(fillPath("/invoices/customers/{}/unbilled-orders", {customerId}));
}

// Point of sale

Task<ApiResponse> posAPI::checkout(const Json& record) {
  return api().post("/sellers/me/pos/checkout", record);
}
Task<ApiResponse> posAPI::sale(const Json& record) {
  return api().post("/sellers/me/pos/sale", record);
}
Task<ApiResponse> posAPI::paymentStatus(std::string_view orderId) {
  return api().get(fillPath("/sellers/me/pos/orders/{}/payment-status", {orderId}));
}
Task<ApiResponse> posAPI::retryStk(std::string_view orderId, std::optional<std::string> phone) {
  json body = json::object();
  if (phone && !phone->empty()) body["phone"] = *phone;
  return api().post(fillPath("/sellers/me/pos/orders/{}/retry-stk", {orderId}), body);
}
Task<ApiResponse> posAPI::validateVoucher(const Json& record) {
  return api().post("/sellers/me/pos/voucher/validate", record);
}

} // namespace vx::api
