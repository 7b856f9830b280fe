#pragma once

#include "ui/runtime/context.h"
#include "ui/runtime/store.h"

#include <string>

namespace vx::products {

// The spreadsheet handed from the Products tab's import dialog to the import screen
// (`(app)/product/import`), which parses and checks it. Only the hand-over lives here.
struct ProductImportState {
  std::string csvText;
  std::string fileName;
  bool operator==(const ProductImportState&) const = default;
};

class ProductImportStore : public ui::Store<ProductImportState> {
public:
  void loadCSV(std::string text, std::string fileName);
  void clear();
};

inline ProductImportStore& useProductImportStore() {
  return ui::use<ProductImportStore>();
}

} // namespace vx::products
