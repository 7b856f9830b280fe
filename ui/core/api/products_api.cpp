/*
 * Sends the product requests and tells the registered subscriber about accepted writes. Reads
 * return the requester's task directly; the writes are coroutines that await the answer, then pass
 * it through published, which calls publish only on success. The writes take id and record by
 * value, so both live in the coroutine frame across the wait.
 */
#include "ui/core/api/products_api.h"

#include "ui/core/api/operation_support.h"

namespace vx::api::productAPI {

using namespace detail;
using ui::Task;

namespace {

// Runs the subscriber (the sync engine) with what it needs to update the products table. Its
// failure is the operation's failure.
std::optional<Error> publish(std::string kind, std::optional<std::string> id,
                             const ApiResponse& response, json fields) {
  // Captured by reference in isSameSession below, so a subscriber that keeps that function must
  // not call it after the requester is gone.
  Requester& requester = api();
  // A copy, so the running handler survives if it registers a replacement.
  ProductWriteHandler handler = requester.onProductWrite();
  if (!handler) return std::nullopt;
  ProductWrite write;
  write.kind = std::move(kind);
  write.productId = std::move(id);
  write.response = response.data;
  write.fields = std::move(fields);
  write.isSameSession = [&requester, stamp = response.session] {
    return requester.isSameSession(stamp);
  };
  write.readBack = [](const std::string& productId) { return productAPI::get(productId); };
  try {
    handler(write);
  } catch (const std::exception& e) {
    return Error::local(e.what());
  }
  return std::nullopt;
}

Task<Response> published(std::string kind, std::optional<std::string> id, Response response,
                         json fields) {
  // A failed write goes back untouched and the subscriber never hears of it.
  if (!response) co_return response;
  if (auto failed = publish(std::move(kind), std::move(id), *response, std::move(fields)))
    co_return std::move(*failed);
  co_return response;
}

} // namespace

Task<Response> list(const Json& filters) {
  return api().get("/products", filtered(filters));
}

Task<Response> listMine(const Json& filters) {
  return api().get("/products/me",
                   picked(filters, {"page", "limit", "search", "status", "low_stock"}));
}

Task<Response> get(std::string_view id, RequestOptions options) {
  return api().get(fillPath("/products/{}", {id}), std::move(options));
}

Task<Response> create(Json record, RequestOptions options) {
  Response response = co_await api().post("/products", record, std::move(options));
  co_return co_await published("create", std::nullopt, std::move(response), nullptr);
}

Task<Response> update(std::string id, Json record, RequestOptions options) {
  std::string path = fillPath("/products/{}", {id});
  // The record is not moved here, because the subscriber needs the sent fields afterwards.
  Response response = co_await api().put(std::move(path), record, std::move(options));
  co_return co_await published("update", id, std::move(response), std::move(record));
}

Task<Response> delete_(std::string id) {
  std::string path = fillPath("/products/{}", {id});
  Response response = co_await api().delete_(std::move(path));
  co_return co_await published("delete", id, std::move(response), nullptr);
}

} // namespace vx::api::productAPI
