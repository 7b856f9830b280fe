/*
 * Shows a category tree as a dialog and closes with the id of the category picked. path_ holds the
 * node indices from a root down to the open level: a row with children pushes its index, Back pops
 * one, and a leaf closes the dialog. Text in search_ replaces the level with a flat list of
 * matches but leaves path_ alone, so clearing it returns to the same level.
 */
#include "ui/screens/products/category_picker.h"

#include "ui/runtime/app.h"

namespace vx::products {

using namespace html;

CategoryPicker::CategoryPicker(CategoryTree tree) : tree_(std::move(tree)) {
}

Node CategoryPicker::row(int index, bool withPath) {
  const auto& n = tree_.nodes()[index];
  // A search result never opens. A category with children can therefore be picked from the search,
  // while in the levels a click on it only goes deeper.
  bool opens = !withPath && !n.children.empty();
  std::string iconName = n.icon.empty() ? "grid-outline" : n.icon;
  return li(
      button(cls("pf-category-row row gap-md"), ariaLabel(withPath ? tree_.pathOf(n.id) : n.name),
             when(n.depth == 0 && !withPath, iconNode(iconName, "muted")),
             span(cls("grow truncate"), withPath ? tree_.pathOf(n.id) : n.name),
             when(opens, iconNode("chevron-forward", "subtle")), onClick([this, index, opens] {
               if (opens) {
                 path_.push_back(index);
               } else {
                 close(tree_.nodes()[index].id);
               }
             })));
}

Node CategoryPicker::render() {
  Node list = ul(cls("pf-category-list column"), ariaLabel("Categories"));
  std::size_t count = 0;
  if (!search_.empty()) {
    for (int index : tree_.search(search_)) {
      list.append(row(index, true));
      ++count;
    }
  } else {
    // The last index is the open node: with path_ {2, 7} the children of node 7 are listed.
    const std::vector<int>& level =
        path_.empty() ? tree_.roots() : tree_.nodes()[path_.back()].children;
    for (int index : level) {
      list.append(row(index, false));
      ++count;
    }
  }
  std::string heading = path_.empty() || !search_.empty()
                            ? "Choose a category"
                            : tree_.pathOf(tree_.nodes()[path_.back()].id);
  // Back appears only when path_ has entries and no search is active, which also keeps pop_back
  // off an empty path_.
  return div(cls("dialog pf-category-picker column gap-md"), role("dialog"),
             attr("aria-modal", "true"), ariaLabel("Category"),
             div(cls("row gap-sm"),
                 when(!path_.empty() && search_.empty(),
                      button(cls("btn btn-ghost btn-icon"), ariaLabel("Back"),
                             iconNode("chevron-back"), onClick([this] { path_.pop_back(); }))),
                 h2(cls("dialog-title grow truncate"), heading),
                 button(cls("btn btn-ghost btn-icon"), ariaLabel("Close"), iconNode("close"),
                        onClick([this] { close(); }))),
             input(cls("input"), type("search"), placeholder("Search categories"),
                   ariaLabel("Search categories"), value(search_),
                   onInput([this](const Event& e) { search_ = e.value; })),
             div(cls("pf-picker-body scroll"),
                 count == 0
                     ? p(cls("muted pf-picker-empty"),
                         tree_.empty() ? "No categories available" : "No matching categories")
                     : std::move(list)));
}

// The tree is moved into the dialog, which owns it, so the indices in path_ and the click handlers
// refer to its own nodes.
ui::Task<std::optional<std::string>> pickCategory(CategoryTree tree) {
  auto sheet = std::make_unique<CategoryPicker>(std::move(tree));
  co_return co_await ui::App::current().dialogs().open<std::string>(std::move(sheet));
}

} // namespace vx::products
