/*
 * Brings a product write made through the api into the cached products table, without queueing it.
 * connectProductWrites registers the hook, publishProductWrite updates the row at once, and
 * readBack fetches the product afterwards if the answer did not contain one. The session is
 * checked before each of these updates, so an answer from an earlier session does not reach the
 * current cache.
 */
#include "ui/core/sync/product_write_publisher.h"

#include "ui/core/api/requester.h"
#include "ui/core/sync/sync_engine.h"
#include "ui/core/sync/sync_tables.h"
#include "ui/runtime/log.h"

#include <stdexcept>

namespace vx::sync {

using nlohmann::json;

namespace {

bool isProduct(const json& answer) {
  return answer.is_object() && !textOf(answer, "_id").empty();
}

// Takes its arguments by value because the task goes on after publishProductWrite has returned.
// Errors are logged here, as the product operation no longer waits for this result.
ui::Task<void> readBack(api::ProductWrite write, std::string id, RowPtr written) {
  try {
    api::Response response = co_await write.readBack(id);
    if (!response) {
      logWarn("[sync/products] Could not refresh the saved product: {}",
              response.error().message());
      co_return;
    }
    // The session may have changed during the await. A write without a session check is dropped
    // here, although publishProductWrite lets it through.
    if (!write.isSameSession || !write.isSameSession()) co_return;
    TableStore& products = getTableStore("products");
    if (products.getSnapshot()->rows.find(id) != written) co_return; // changed meanwhile
    json product = api::recordFrom(response->data, "product");
    if (!isProduct(product) || textOf(product, "_id") != id)
      throw std::runtime_error("Product read-back returned an invalid product");
    products.applyLocal("upsert", product);
  } catch (const std::exception& e) {
    logWarn("[sync/products] Could not refresh the saved product: {}", e.what());
  }
}

} // namespace

void publishProductWrite(const api::ProductWrite& write) {
  if (write.isSameSession && !write.isSameSession()) return;
  TableStore& products = getTableStore("products");
  if (write.kind == "delete") {
    if (!write.productId || write.productId->empty())
      throw std::runtime_error("A deleted product requires an ID");
    products.removeRow(*write.productId);
    return;
  }
  const bool answerIsProduct = isProduct(write.response);
  std::string id = answerIsProduct ? textOf(write.response, "_id") : write.productId.value_or("");
  if (id.empty()) throw std::runtime_error("Saved product response is missing its ID");

  json row = json::object();
  row["_id"] = id;
  // Starts from the cached row, and later sources win: with a cached price of 100, 120 sent and
  // 119 answered, the row gets 119. Fields that neither source names keep their cached value.
  json merged = products.mergedRow(row);
  if (write.fields.is_object()) {
    for (const auto& [key, value] : write.fields.items())
      merged[key] = value;
  }
  if (answerIsProduct) {
    for (const auto& [key, value] : write.response.items())
      merged[key] = value;
  }
  // The sent fields may carry an `_id` of their own, which must not replace the one chosen above.
  merged["_id"] = id;
  products.applyLocal("upsert", merged);
  if (answerIsProduct || !write.readBack) return;
  // Fetched after applyLocal, so it is the row just written; readBack compares against it to
  // notice a later change.
  RowPtr written = products.getSnapshot()->rows.find(id);
  syncEngine().spawn(readBack(write, id, written));
}

void connectProductWrites() {
  api::Requester& requester = api::api();
  requester.setOnProductWrite([](const api::ProductWrite& write) { publishProductWrite(write); });
  // Passed as a function, so the requester gets the generation current at the moment it asks.
  requester.setGetCacheGeneration([] { return getCacheGeneration(); });
}

} // namespace vx::sync
