/*
 * Builds the key that identifies a cart line, treating an empty variant id as none.
 */
#include "ui/screens/pos/cart_types.h"

namespace vx::pos {

std::string lineKey(std::string_view productId, const std::optional<std::string>& variantId) {
  std::string key(productId);
  if (variantId && !variantId->empty()) key += "::" + *variantId;
  return key;
}

} // namespace vx::pos
