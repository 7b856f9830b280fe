/*
 * Declares the voucher, discount and gift card calls as free functions, with one namespace per
 * resource. Each returns a task of the full Response, so callers check for an error before they
 * read the data. Records and filters are untyped JSON, which leaves correct field names to the
 * caller.
 */
#pragma once

#include "ui/core/api/api_response.h"
#include "ui/core/api/request_options.h"
#include "ui/runtime/task.h"

#include <nlohmann/json.hpp>
#include <string_view>

namespace vx::api {

// Vouchers, automatic discounts and gift cards.
namespace voucherAPI {
using Json = nlohmann::json;
// The default is an empty object, meaning no filters.
ui::Task<Response> list(const Json& filters = Json::object());
ui::Task<Response> get(std::string_view id);
ui::Task<Response> create(const Json& record, RequestOptions options = RequestOptions());
ui::Task<Response> update(std::string_view id, const Json& record,
                          RequestOptions options = RequestOptions());
ui::Task<Response> delete_(std::string_view id);
} // namespace voucherAPI

namespace discountAPI {
using Json = nlohmann::json;
ui::Task<Response> list(const Json& filters = Json::object());
ui::Task<Response> get(std::string_view id);
ui::Task<Response> create(const Json& record);
ui::Task<Response> update(std::string_view id, const Json& record);
ui::Task<Response> delete_(std::string_view id);
} // namespace discountAPI

namespace giftCardAPI {
using Json = nlohmann::json;
ui::Task<Response> list(const Json& filters = Json::object());
ui::Task<Response> get(std::string_view id);
ui::Task<Response> create(const Json& record, RequestOptions options = RequestOptions());
ui::Task<Response> update(std::string_view id, const Json& record,
                          RequestOptions options = RequestOptions());
// Sent as a DELETE on the card's path.
ui::Task<Response> deactivate(std::string_view id);
ui::Task<Response> sendNotification(std::string_view id);
// Takes the card's code, not the id that the calls above use, and sends it in the body.
ui::Task<Response> lookup(std::string_view code);
ui::Task<Response> redeem(const Json& record);
} // namespace giftCardAPI

} // namespace vx::api
