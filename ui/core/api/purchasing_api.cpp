/*
 * Maps supplier and purchase order operations onto backend paths and passes each to the shared
 * requester. None of these functions is a coroutine: each builds its path and options, then
 * returns the requester's task, so errors reach the caller as the requester made them. Unlike the
 * product writes, nothing here notifies a subscriber.
 */
#include "ui/core/api/purchasing_api.h"

#include "ui/core/api/operation_support.h"

namespace vx::api {

using namespace detail;
using ui::Task;

// Suppliers

Task<Response> supplierAPI::list(const Json& filters) {
  // The filters go through whole; no keys are picked out.
  return api().get("/suppliers", filtered(filters));
}
Task<Response> supplierAPI::get(std::string_view id) {
  return api().get(fillPath("/suppliers/{}", {id}));
}
Task<Response> supplierAPI::profile(std::string_view id) {
  return api().get(fillPath("/suppliers/{}/profile", {id}));
}
Task<Response> supplierAPI::create(const Json& record, RequestOptions options) {
  return api().post("/suppliers", record, std::move(options));
}
Task<Response> supplierAPI::update(std::string_view id, const Json& record,
                                   RequestOptions options) {
  return api().put(fillPath("/suppliers/{}", {id}), record, std::move(options));
}
Task<Response> supplierAPI::delete_(std::string_view id) {
  // With no body argument this selects the delete_ overload that sends none.
  return api().delete_(fillPath("/suppliers/{}", {id}));
}

// Purchase orders

Task<Response> purchaseOrderAPI::list(const Json& filters) {
  return api().get("/purchase-orders", filtered(filters));
}
Task<Response> purchaseOrderAPI::get(std::string_view id) {
  return api().get(fillPath("/purchase-orders/{}", {id}));
}
Task<Response> purchaseOrderAPI::create(const Json& record, RequestOptions options) {
  return api().post("/purchase-orders", record, std::move(options));
}
Task<Response> purchaseOrderAPI::update(std::string_view id, const Json& record,
                                        RequestOptions options) {
  return api().put(fillPath("/purchase-orders/{}", {id}), record, std::move(options));
}
Task<Response> purchaseOrderAPI::delete_(std::string_view id) {
  return api().delete_(fillPath("/purchase-orders/{}", {id}));
}
Task<Response> purchaseOrderAPI::exportPdf(std::string_view id) {
  // With Binary the requester leaves the response's data null, and the PDF's bytes are in its body
  // field.
  return api().get(fillPath("/purchase-orders/{}/pdf", {id}), expecting(ResponseType::Binary));
}
Task<Response> purchaseOrderAPI::receiveGoods(std::string_view id, const Json& record) {
  // Takes no options, so the requester's default time limit applies.
  return api().post(fillPath("/purchase-orders/{}/receive", {id}), record);
}
Task<Response> purchaseOrderAPI::send(std::string_view id) {
  return api().post(fillPath("/purchase-orders/{}/send", {id}));
}
Task<Response> purchaseOrderAPI::fulfill(std::string_view id) {
  return api().post(fillPath("/purchase-orders/{}/fulfill", {id}));
}
Task<Response> purchaseOrderAPI::incoming(const Json& filters) {
  return api().get("/purchase-orders/incoming", filtered(filters));
}
Task<Response> purchaseOrderAPI::getByShareToken(std::string_view token) {
  // The token is part of the path, so logs get the pattern instead. The path is not under "/auth",
  // so offline mode refuses it and awaitToken is awaited first; if there is still no session
  // token, it goes out without an Authorization header.
  return api().get(fillPath("/purchase-orders/share/{}", {token}),
                   RequestOptions().withLogPath("/purchase-orders/share/{token}"));
}
Task<Response> purchaseOrderAPI::acceptByShareToken(std::string_view token) {
  // The empty HttpBody is spelled out only to reach the options argument that carries the log
  // path.
  return api().post(fillPath("/purchase-orders/share/{}/accept", {token}), HttpBody(),
                    RequestOptions().withLogPath("/purchase-orders/share/{token}/accept"));
}
Task<Response> purchaseOrderAPI::declineByShareToken(std::string_view token,
                                                     std::string_view reason) {
  // The reason key is sent even when the caller gives none; its value is then an empty string.
  return api().post(fillPath("/purchase-orders/share/{}/decline", {token}),
                    json{{"reason", reason}},
                    RequestOptions().withLogPath("/purchase-orders/share/{token}/decline"));
}

} // namespace vx::api
