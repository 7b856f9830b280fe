#include "ui/core/api/products_api.h"

#include "ui/core/api/operation_support.h"

namespace vx::api::productAPI {

using namespace detail;
using ui::Task;

namespace {

// Runs the subscriber (the sync engine) with what it needs to update the products table. Its
// failure is the operation's failure.
void publish(std::string kind, std::optional<std::string> id, const ApiResponse& response,
             json fields) {
  Requester& requester = api();
  ProductWriteHandler handler = requester.onProductWrite();
  if (!handler) return;
  ProductWrite write;
  write.kind = std::move(kind);
  write.productId = std::move(id);
  write.response = response.data;
  write.fields = std::move(fields);
  write.isSameSession = [&requester, stamp = response.session] {
    return requester.isSameSession(stamp);
  };
  write.readBack = [](const std::string& productId) { return productAPI::get(productId); };
  handler(write);
}

} // namespace

Task<ApiResponse> list(const Json& filters) {
  return api().get("/products", filtered(filters));
}

Task<ApiResponse> listMine(const Json& filters) {
  return api().get("/products/me",
                   picked(filters, {"page", "limit", "search", "status", "low_stock"}));
}

Task<ApiResponse> get(std::string_view id, RequestOptions options) {
  return api().get(fillPath("/products/{}", {id}), std::move(options));
}

Task<ApiResponse> create(Json record, RequestOptions options) {
  ApiResponse response = co_await api().post("/products", record, std::move(options));
  publish("create", std::nullopt, response, nullptr);
  co_return response;
}

Task<ApiResponse> update(std::string id, Json record, RequestOptions options) {
  std::string path = fillPath("/products/{}", {id});
  ApiResponse response = co_await api().put(std::move(path), record, std::move(options));
  publish("update", id, response, std::move(record));
  co_return response;
}

Task<ApiResponse> delete_(std::string id) {
  std::string path = fillPath("/products/{}", {id});
  ApiResponse response = co_await api().delete_(std::move(path));
  publish("delete", id, response, nullptr);
  co_return response;
}

} // namespace vx::api::productAPI
