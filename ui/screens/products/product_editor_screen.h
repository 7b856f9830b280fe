#pragma once

#include "ui/screens/products/product_form_screen.h"

#include <map>
#include <string>
#include <vector>

namespace vx::products {

// "(app)/product/[id]": the editor of an existing product. Saving goes through the
// unsaved-changes bar; without network the fields the offline queue carries are queued and the
// screen says which other changes stay in the form unsaved.
class ProductEditorScreen final : public ProductFormScreen {
public:
  explicit ProductEditorScreen(std::string productId);
  html::Node render() override;

  // Records fetched by the previous/next arrows, handed to the screen that replaces this one.
  struct Prefetched {
    std::map<std::string, nlohmann::json> byId;
  };

private:
  ui::Task<void> load();
  ui::Task<void> loadNeighbours();
  void apply(const nlohmann::json& record);
  bool isDirty() const;
  ui::Task<void> save();
  void discard();
  ui::Task<void> saveOffline(const nlohmann::json& update, const nlohmann::json& before);
  ui::Task<void> remove();
  ui::Task<void> step(int direction);
  ui::Task<void> quickCreateCollection(std::string title) override;
  void leave();

  html::Node renderHeader();
  html::Node moreMenu();

  std::string id_;
  bool loading_ = true;
  std::string loadError_;
  bool loaded_ = false;
  bool gone_ = false; // deleted: nothing is unsaved any more
  ProductForm snapshot_;
  std::vector<std::string> neighbours_;
  bool stepping_ = false;
  bool menuOpen_ = false;
};

} // namespace vx::products
