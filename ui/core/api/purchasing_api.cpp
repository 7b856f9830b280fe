#include "ui/core/api/purchasing_api.h"

#include "ui/core/api/operation_support.h"

namespace vx::api {

using namespace detail;
using ui::Task;

// Suppliers

Task<ApiResponse> supplierAPI::list(const Json& filters) {
  return api().get("/suppliers", filtered(filters));
}
Task<ApiResponse> supplierAPI::get(std::string_view id) {
  return api().get(fillPath("/suppliers/{}", {id}));
}
Task<ApiResponse> supplierAPI::profile(std::string_view id) {
  return api().get(fillPath("/suppliers/{}/profile", {id}));
}
Task<ApiResponse> supplierAPI::create(const Json& record, RequestOptions options) {
  return api().post("/suppliers", record, std::move(options));
}
Task<ApiResponse> supplierAPI::update(std::string_view id, const Json& record,
                                      RequestOptions options) {
  return api().put(fillPath("/suppliers/{}", {id}), record, std::move(options));
}
Task<ApiResponse> supplierAPI::delete_(std::string_view id) {
  return api().delete_(fillPath("/suppliers/{}", {id}));
}

// Purchase orders

Task<ApiResponse> purchaseOrderAPI::list(const Json& filters) {
  return api().get("/purchase-orders", filtered(filters));
}
Task<ApiResponse> purchaseOrderAPI::get(std::string_view id) {
  return api().get(fillPath("/purchase-orders/{}", {id}));
}
Task<ApiResponse> purchaseOrderAPI::create(const Json& record, RequestOptions options) {
  return api().post("/purchase-orders", record, std::move(options));
}
Task<ApiResponse> purchaseOrderAPI::update(std::string_view id, const Json& record,
                                           RequestOptions options) {
  return api().put(fillPath("/purchase-orders/{}", {id}), record, std::move(options));
}
Task<ApiResponse> purchaseOrderAPI::delete_(std::string_view id) {
  return api().delete_(fillPath("/purchase-orders/{}", {id}));
}
Task<ApiResponse> purchaseOrderAPI::exportPdf(std::string_view id) {
  return api().get(fillPath("/purchase-orders/{}/pdf", {id}), expecting(ResponseType::Binary));
}
Task<ApiResponse> purchaseOrderAPI::receiveGoods(std::string_view id, const Json& record) {
  return api().post(fillPath("/purchase-orders/{}/receive", {id}), record);
}
Task<ApiResponse> purchaseOrderAPI::send(std::string_view id) {
  return api().post(fillPath("/purchase-orders/{}/send", {id}));
}
Task<ApiResponse> purchaseOrderAPI::fulfill(std::string_view id) {
  return api().post(fillPath("/purchase-orders/{}/fulfill", {id}));
}
Task<ApiResponse> purchaseOrderAPI::incoming(const Json& filters) {
  return api().get("/purchase-orders/incoming", filtered(filters));
}
Task<ApiResponse> purchaseOrderAPI::getByShareToken(std::string_view token) {
  return api().get(fillPath("/purchase-orders/share/{}", {token}),
                   RequestOptions().withLogPath("/purchase-orders/share/{token}"));
}
Task<ApiResponse> purchaseOrderAPI::acceptByShareToken(std::string_view token) {
  return api().post(fillPath("/purchase-orders/share/{}/accept", {token}), HttpBody(),
                    RequestOptions().withLogPath("/purchase-orders/share/{token}/accept"));
}
Task<ApiResponse> purchaseOrderAPI::declineByShareToken(std::string_view token,
                                                        std::string_view reason) {
  return api().post(fillPath("/purchase-orders/share/{}/decline", {token}),
                    json{{"reason", reason}},
                    RequestOptions().withLogPath("/purchase-orders/share/{token}/decline"));
}

} // namespace vx::api
