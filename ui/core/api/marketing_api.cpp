#include "ui/core/api/marketing_api.h"

#include "ui/core/api/operation_support.h"

namespace vx::api {

using namespace detail;
using ui::Task;

// Vouchers

Task<ApiResponse> voucherAPI::list(const Json& filters) {
  return api().get("/vouchers", filtered(filters));
}
Task<ApiResponse> voucherAPI::get(std::string_view id) {
  return api().get(fillPath("/vouchers/{}", {id}));
}
Task<ApiResponse> voucherAPI::create(const Json& record, RequestOptions options) {
  return api().post("/vouchers", record, std::move(options));
}
Task<ApiResponse> voucherAPI::update(std::string_view id, const Json& record,
                                     RequestOptions options) {
  return api().put(fillPath("/vouchers/{}", {id}), record, std::move(options));
}
Task<ApiResponse> voucherAPI::delete_(std::string_view id) {
  return api().delete_(fillPath("/vouchers/{}", {id}));
}

// Automatic discounts

Task<ApiResponse> discountAPI::list(const Json& filters) {
  return api().get("/discounts", filtered(filters));
}
Task<ApiResponse> discountAPI::get(std::string_view id) {
  return api().get(fillPath("/discounts/{}", {id}));
}
Task<ApiResponse> discountAPI::create(const Json& record) {
  return api().post("/discounts", record);
}
Task<ApiResponse> discountAPI::update(std::string_view id, const Json& record) {
  return api().put(fillPath("/discounts/{}", {id}), record);
}
Task<ApiResponse> discountAPI::delete_(std::string_view id) {
  return api().delete_(fillPath("/discounts/{}", {id}));
}

// Gift cards

Task<ApiResponse> giftCardAPI::list(const Json& filters) {
  return api().get("/gift-cards", filtered(filters));
}
Task<ApiResponse> giftCardAPI::get(std::string_view id) {
  return api().get(fillPath("/gift-cards/{}", {id}));
}
Task<ApiResponse> giftCardAPI::create(const Json& record, RequestOptions options) {
  return api().post("/gift-cards", record, std::move(options));
}
Task<ApiResponse> giftCardAPI::update(std::string_view id, const Json& record,
                                      RequestOptions options) {
  return api().put(fillPath("/gift-cards/{}", {id}), record, std::move(options));
}
Task<ApiResponse> giftCardAPI::deactivate(std::string_view id) {
  return api().delete_(fillPath("/gift-cards/{}", {id}));
}
Task<ApiResponse> giftCardAPI::sendNotification(std::string_view id) {
  return api().post(fillPath("/gift-cards/{}/send-notification", {id}));
}
Task<ApiResponse> giftCardAPI::lookup(std::string_view code) {
  return api().post("/gift-cards/lookup", json{{"code", code}});
}
Task<ApiResponse> giftCardAPI::redeem(const Json& record) {
  return api().post("/gift-cards/redeem", record);
}

} // namespace vx::api
