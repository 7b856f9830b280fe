/*
 * Maps collections, price lists and stock transfers onto backend paths, mostly as one request per
 * call with the record passed through as given. Duplicating a price list is the exception: it
 * reads the original, reduces it to a new record and creates that, so it makes two requests and
 * can fail at either.
 */
#include "ui/core/api/catalogue_api.h"

#include "ui/core/api/operation_support.h"

namespace vx::api {

using namespace detail;
using ui::Task;

// Collections

Task<Response> collectionAPI::list(const Json& filters) {
  return api().get("/collections", filtered(filters));
}
Task<Response> collectionAPI::get(std::string_view id, RequestOptions options) {
  return api().get(fillPath("/collections/{}", {id}), std::move(options));
}
Task<Response> collectionAPI::create(const Json& record, RequestOptions options) {
  return api().post("/collections", record, std::move(options));
}
Task<Response> collectionAPI::update(std::string_view id, const Json& record,
                                     RequestOptions options) {
  return api().put(fillPath("/collections/{}", {id}), record, std::move(options));
}
Task<Response> collectionAPI::delete_(std::string_view id) {
  return api().delete_(fillPath("/collections/{}", {id}));
}

// Price lists

Task<Response> priceListAPI::list(const Json& filters) {
  return api().get("/price-lists", filtered(filters));
}
Task<Response> priceListAPI::get(std::string_view id, RequestOptions options) {
  return api().get(fillPath("/price-lists/{}", {id}), std::move(options));
}
Task<Response> priceListAPI::create(const Json& record, RequestOptions options) {
  return api().post("/price-lists", record, std::move(options));
}
Task<Response> priceListAPI::update(std::string_view id, const Json& record,
                                    RequestOptions options) {
  return api().put(fillPath("/price-lists/{}", {id}), record, std::move(options));
}
Task<Response> priceListAPI::delete_(std::string_view id) {
  return api().delete_(fillPath("/price-lists/{}", {id}));
}

namespace {

// An id as text: a text as it is, an object by its `$oid`; nothing for anything else.
std::optional<std::string> idText(const json& value) {
  // Only the type is checked, so an empty text still counts as an id. {"$oid": "65a1"} gives
  // "65a1", and the number 7 gives nothing.
  if (value.is_string()) return value.get<std::string>();
  if (value.is_object()) {
    auto oid = value.find("$oid");
    if (oid != value.end() && oid->is_string()) return oid->get<std::string>();
  }
  return std::nullopt;
}

} // namespace

// Builds the copy field by field instead of erasing from the original, so a field not named here,
// such as the original's own id, is left behind. A new price list field must be added here to be
// duplicated.
json priceListAPI::copyOf(const Json& priceList) {
  // Both branches yield a temporary, which the const reference keeps alive to the end of the
  // function. Anything but an object is treated as {}.
  const json& list = priceList.is_object() ? priceList : json::object();
  json copy = json::object();
  auto name = list.find("name");
  // "Wholesale" becomes "Wholesale (Copy)"; a missing or non-text name leaves just " (Copy)".
  copy["name"] =
      (name != list.end() && name->is_string() ? name->get<std::string>() : "") + " (Copy)";
  copy["is_active"] = false;
  // The const operator[] must not be given a missing key, so contains() is asked first. A null
  // value is present and is copied as null.
  for (const char* key : {"valid_from", "valid_to"})
    if (list.contains(key)) copy[key] = list[key];
  auto tags = list.find("customer_tags");
  copy["customer_tags"] = tags != list.end() && tags->is_array() ? *tags : json::array();

  json buyers = json::array();
  if (auto it = list.find("specific_buyers"); it != list.end() && it->is_array()) {
    // Entries without a readable id are dropped: ["a", {"$oid": "b"}, 7] gives ["a", "b"].
    for (const auto& buyer : *it)
      if (auto id = idText(buyer)) buyers.push_back(*id);
  }
  copy["specific_buyers"] = std::move(buyers);

  json rules = json::array();
  if (auto it = list.find("rules"); it != list.end() && it->is_array()) {
    for (const auto& rule : *it) {
      if (!rule.is_object()) continue;
      json reduced = json::object();
      if (auto product = rule.find("product_id"); product != rule.end()) {
        auto id = idText(*product);
        // An unreadable product id stays as null, while a rule that had no `product_id` gets none,
        // so the two cases remain distinct in the copy.
        reduced["product_id"] = id ? json(*id) : json(nullptr);
      }
      for (const char* key : {"adjustment_type", "adjustment_value", "min_quantity"})
        if (rule.contains(key)) reduced[key] = rule[key];
      rules.push_back(std::move(reduced));
    }
  }
  copy["rules"] = std::move(rules);
  return copy;
}

// A coroutine, so it takes the id by value: the text lives in its frame and stays valid while the
// read is pending, whatever the caller does with its own string.
Task<Response> priceListAPI::duplicate(std::string id) {
  Response original = co_await priceListAPI::get(id);
  // A failed read ends here with its own error, before anything is created.
  if (!original) co_return original.error();
  json copy = copyOf(recordFrom(original->data, "price_list"));
  // Awaited here so that `copy`, passed by reference, outlives the creation.
  co_return co_await priceListAPI::create(copy);
}

// Transfers

Task<Response> transferAPI::list(const Json& filters) {
  return api().get("/transfers", filtered(filters));
}
Task<Response> transferAPI::get(std::string_view id) {
  return api().get(fillPath("/transfers/{}", {id}));
}
Task<Response> transferAPI::create(const Json& record, RequestOptions options) {
  return api().post("/transfers", record, std::move(options));
}
Task<Response> transferAPI::update(std::string_view id, const Json& record,
                                   RequestOptions options) {
  return api().put(fillPath("/transfers/{}", {id}), record, std::move(options));
}
Task<Response> transferAPI::delete_(std::string_view id) {
  return api().delete_(fillPath("/transfers/{}", {id}));
}
// Posts no body; the id in the path says it all. receive() below does take a record.
Task<Response> transferAPI::send(std::string_view id) {
  return api().post(fillPath("/transfers/{}/send", {id}));
}
Task<Response> transferAPI::receive(std::string_view id, const Json& record) {
  return api().post(fillPath("/transfers/{}/receive", {id}), record);
}
Task<Response> transferAPI::locationStock(std::string_view locationId, const Json& filters) {
  return api().get(fillPath("/transfers/locations/{}/products", {locationId}), filtered(filters));
}

} // namespace vx::api
