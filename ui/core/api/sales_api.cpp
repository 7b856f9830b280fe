/*
 * Maps each order, invoice and point-of-sale operation to one request on the shared `api()`. None
 * of these functions is a coroutine: the path, query and body are put together during the call,
 * and the requester's task is handed back unchanged for the caller to await. Ids go into the path
 * through `fillPath`, and reads pass their filters as query options. Records go out as given, with
 * no checks on their fields here, so a bad record is left to the backend to refuse.
 */
#include "ui/core/api/sales_api.h"

#include "ui/core/api/operation_support.h"

namespace vx::api {

using namespace detail;
using ui::Task;

// Orders

Task<Response> orderAPI::list(const Json& filters) {
  // The accepted keys are named here, so a new order filter has no effect until it is added to
  // this list; `abandonedCheckouts` and `invoiceAPI::list` name none.
  return api().get("/orders", picked(filters, {"page", "limit", "status"}));
}
Task<Response> orderAPI::get(std::string_view id) {
  return api().get(fillPath("/orders/{}", {id}));
}
Task<Response> orderAPI::create(const Json& record) {
  // Creation has its own path; "/orders" itself is used here only for listing.
  return api().post("/orders/seller", record);
}
Task<Response> orderAPI::updateDraft(std::string_view id, const Json& record) {
  return api().put(fillPath("/orders/{}/draft", {id}), record);
}
Task<Response> orderAPI::deleteDraft(std::string_view id) {
  // The path has no "/draft" part, unlike `updateDraft`, and nothing here looks at the order's
  // state. The caller must know that the order is a draft.
  return api().delete_(fillPath("/orders/{}", {id}));
}
Task<Response> orderAPI::cancel(std::string_view id) {
  return api().post(fillPath("/orders/{}/cancel", {id}));
}
Task<Response> orderAPI::setShippingQuote(std::string_view id, double shippingCost) {
  // The amount goes out as a JSON number, without rounding or a range check.
  return api().post(fillPath("/orders/{}/shipping-quote", {id}),
                    json{{"shipping_cost", shippingCost}});
}
Task<Response> orderAPI::fulfill(std::string_view id, const Json& record) {
  return api().post(fillPath("/orders/{}/fulfill", {id}), recordOrEmpty(record));
}
Task<Response> orderAPI::archive(std::string_view id) {
  return api().post(fillPath("/orders/{}/archive", {id}));
}
Task<Response> orderAPI::unarchive(std::string_view id) {
  return api().post(fillPath("/orders/{}/unarchive", {id}));
}
Task<Response> orderAPI::addNote(std::string_view id, std::string_view note) {
  // A single pair that starts with text makes nlohmann build an object, {"note": "..."}, rather
  // than an array.
  return api().post(fillPath("/orders/{}/notes", {id}), json{{"note", note}});
}
Task<Response> orderAPI::updateTags(std::string_view id, const std::vector<std::string>& tags) {
  // The whole list is sent, not a difference: tags "a" and "b" give {"tags": ["a", "b"]}, and an
  // empty vector gives an empty array.
  return api().patch(fillPath("/orders/{}", {id}), json{{"tags", tags}});
}
Task<Response> orderAPI::sendInvoice(std::string_view id) {
  return api().post(fillPath("/orders/{}/send-invoice", {id}));
}
Task<Response> orderAPI::markPaid(std::string_view id) {
  return api().post(fillPath("/orders/{}/mark-paid", {id}));
}
Task<Response> orderAPI::retryEtims(std::string_view id) {
  return api().post(fillPath("/orders/{}/retry-etims", {id}));
}
Task<Response> orderAPI::downloadInvoicePdf(std::string_view id) {
  // A PDF is not JSON, so the response is requested as raw bytes.
  return api().get(fillPath("/orders/{}/invoice-pdf", {id}), expecting(ResponseType::Binary));
}
Task<Response> orderAPI::abandonedCheckouts(const Json& filters) {
  return api().get("/orders/abandoned", filtered(filters));
}
Task<Response> orderAPI::sendRecovery(std::string_view id) {
  return api().post(fillPath("/orders/{}/send-recovery", {id}));
}

// Invoices

Task<Response> invoiceAPI::list(const Json& filters) {
  return api().get("/invoices", filtered(filters));
}
Task<Response> invoiceAPI::get(std::string_view id) {
  return api().get(fillPath("/invoices/{}", {id}));
}
Task<Response> invoiceAPI::create(const Json& record) {
  return api().post("/invoices", record);
}
Task<Response> invoiceAPI::update(std::string_view id, const Json& record) {
  return api().put(fillPath("/invoices/{}", {id}), record);
}
Task<Response> invoiceAPI::deleteDraft(std::string_view id) {
  // As with orders, the draft state is not checked here before the DELETE goes out.
  return api().delete_(fillPath("/invoices/{}", {id}));
}
Task<Response> invoiceAPI::send(std::string_view id) {
  return api().post(fillPath("/invoices/{}/send", {id}));
}
Task<Response> invoiceAPI::markPaid(std::string_view id) {
  return api().post(fillPath("/invoices/{}/mark-paid", {id}));
}
Task<Response> invoiceAPI::void_(std::string_view id, std::string_view reason) {
  // The trailing underscore avoids the C++ keyword. The reason is sent even when it is empty.
  return api().post(fillPath("/invoices/{}/void", {id}), json{{"reason", reason}});
}
Task<Response> invoiceAPI::remind(std::string_view id) {
  return api().post(fillPath("/invoices/{}/remind", {id}));
}
Task<Response> invoiceAPI::searchCustomers(std::optional<std::string> q) {
  QueryParams query;
  // Only a missing `q` leaves the parameter out; an empty string still adds it, unlike the phone
  // in `retryStk`.
  if (q) query.emplace_back("q", *q);
  return api().get("/invoices/customers/search", queried(std::move(query)));
}
Task<Response> invoiceAPI::unbilledOrders(std::string_view customerId) {
  // The id in this path is the customer's, not an invoice's.
  return api().get(fillPath("/invoices/customers/{}/unbilled-orders", {customerId}));
}

// Point of sale

Task<Response> posAPI::checkout(const Json& record) {
  // The "me" in these paths stands in place of a seller id, so no such id is passed by the caller.
  return api().post("/sellers/me/pos/checkout", record);
}
Task<Response> posAPI::sale(const Json& record) {
  return api().post("/sellers/me/pos/sale", record);
}
Task<Response> posAPI::paymentStatus(std::string_view orderId) {
  return api().get(fillPath("/sellers/me/pos/orders/{}/payment-status", {orderId}));
}
Task<Response> posAPI::retryStk(std::string_view orderId, std::optional<std::string> phone) {
  // Starting from an object makes the body {} when there is no phone; a default `json` would be
  // null.
  json body = json::object();
  // A missing phone and an empty one are treated alike: neither puts the key in the body.
  if (phone && !phone->empty()) body["phone"] = *phone;
  return api().post(fillPath("/sellers/me/pos/orders/{}/retry-stk", {orderId}), body);
}
Task<Response> posAPI::validateVoucher(const Json& record) {
  return api().post("/sellers/me/pos/voucher/validate", record);
}

} // namespace vx::api
