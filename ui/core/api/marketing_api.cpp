/*
 * Maps voucher, discount and gift card operations onto REST calls of the api() client, one request
 * each. Lists pass their filters through filtered, single records are addressed through fillPath,
 * and JSON records are forwarded as given, with no check here. The client's task is returned
 * directly, so callers get the whole Response and handle its error themselves.
 */
#include "ui/core/api/marketing_api.h"

#include "ui/core/api/operation_support.h"

namespace vx::api {

using namespace detail;
using ui::Task;

// Vouchers

Task<Response> voucherAPI::list(const Json& filters) {
  return api().get("/vouchers", filtered(filters));
}
Task<Response> voucherAPI::get(std::string_view id) {
  return api().get(fillPath("/vouchers/{}", {id}));
}
// options is taken by value and moved on to the client, so the caller's own copy isn't changed.
Task<Response> voucherAPI::create(const Json& record, RequestOptions options) {
  return api().post("/vouchers", record, std::move(options));
}
Task<Response> voucherAPI::update(std::string_view id, const Json& record, RequestOptions options) {
  return api().put(fillPath("/vouchers/{}", {id}), record, std::move(options));
}
Task<Response> voucherAPI::delete_(std::string_view id) {
  return api().delete_(fillPath("/vouchers/{}", {id}));
}

// Automatic discounts

Task<Response> discountAPI::list(const Json& filters) {
  return api().get("/discounts", filtered(filters));
}
Task<Response> discountAPI::get(std::string_view id) {
  return api().get(fillPath("/discounts/{}", {id}));
}
Task<Response> discountAPI::create(const Json& record) {
  return api().post("/discounts", record);
}
Task<Response> discountAPI::update(std::string_view id, const Json& record) {
  return api().put(fillPath("/discounts/{}", {id}), record);
}
Task<Response> discountAPI::delete_(std::string_view id) {
  return api().delete_(fillPath("/discounts/{}", {id}));
}

// Gift cards

Task<Response> giftCardAPI::list(const Json& filters) {
  return api().get("/gift-cards", filtered(filters));
}
Task<Response> giftCardAPI::get(std::string_view id) {
  return api().get(fillPath("/gift-cards/{}", {id}));
}
Task<Response> giftCardAPI::create(const Json& record, RequestOptions options) {
  return api().post("/gift-cards", record, std::move(options));
}
Task<Response> giftCardAPI::update(std::string_view id, const Json& record,
                                   RequestOptions options) {
  return api().put(fillPath("/gift-cards/{}", {id}), record, std::move(options));
}
// Issues a DELETE on the card's own path, the same request shape as delete_ in the other two
// groups.
Task<Response> giftCardAPI::deactivate(std::string_view id) {
  return api().delete_(fillPath("/gift-cards/{}", {id}));
}
// Passes no body, since the path alone identifies the card.
Task<Response> giftCardAPI::sendNotification(std::string_view id) {
  return api().post(fillPath("/gift-cards/{}/send-notification", {id}));
}
// The code goes in a POST body instead of the path or query, so it stays out of the URL.
Task<Response> giftCardAPI::lookup(std::string_view code) {
  return api().post("/gift-cards/lookup", json{{"code", code}});
}
Task<Response> giftCardAPI::redeem(const Json& record) {
  return api().post("/gift-cards/redeem", record);
}

} // namespace vx::api
