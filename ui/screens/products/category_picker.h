#pragma once

#include "ui/runtime/dialogs.h"
#include "ui/screens/products/category_tree.h"

#include <string>
#include <vector>

namespace vx::products {

// "Category": a three-level picker. Without a search it walks down the tree (roots show their
// icon, "grid-outline" when they have none; a category with children opens them, one without
// children is chosen); with a search it lists, in tree order, every category whose name holds
// the text with all the descendants of a matching one, each with its path. Answers the chosen
// category's id.
class CategoryPicker final : public ui::Sheet<std::string> {
public:
  explicit CategoryPicker(CategoryTree tree);
  html::Node render() override;

private:
  html::Node row(int index, bool withPath);
  CategoryTree tree_;
  std::vector<int> path_; // the categories walked into
  std::string search_;
};

ui::Task<std::optional<std::string>> pickCategory(CategoryTree tree);

} // namespace vx::products
