#pragma once

#include "ui/core/api/product_write.h"

namespace vx::sync {

// The api's product-write hand-off: after a successful productAPI create, update or delete, the
// cached products table takes the change so lists update before the next pull.
//   - nothing happens when the session is no longer the one that sent the request;
//   - delete: removes the row (no id: fails with "A deleted product requires an ID");
//   - create/update: the cached row, merged with the fields sent and then the answer (when the
//     answer is a product: an object with a non-empty text `_id`), under the answer's id, else the
//     given one (neither: fails with "Saved product response is missing its ID");
//   - an answer that was not a product is read back in the background and applied if the session
//     and the cached row are unchanged; failures are logged.
// A failure makes the product operation itself fail, although the backend saved the change.
void publishProductWrite(const api::ProductWrite& write);

// Registers publishProductWrite and the cache generation with the running interface's requester
// (startSync does it; calling it again changes nothing).
void connectProductWrites();

} // namespace vx::sync
