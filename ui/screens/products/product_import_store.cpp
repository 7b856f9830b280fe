/*
 * Sets the text and its file name in one update, and clears both by swapping in a fresh state.
 */
#include "ui/screens/products/product_import_store.h"

namespace vx::products {

void ProductImportStore::loadCSV(std::string text, std::string fileName) {
  set([&](ProductImportState& s) {
    s.csvText = std::move(text);
    s.fileName = std::move(fileName);
  });
}

void ProductImportStore::clear() {
  replace(ProductImportState{});
}

} // namespace vx::products
