/*
 * Turns the backend's category list into a flat vector of nodes linked by index, and answers
 * lookups, searches and id pairs from it. fromAnswer() first gathers the usable entries, then adds
 * each root followed by its descendants, so a parent stands before its children. The id map leads
 * from an id to its node, and parent indexes lead back up for paths and roots.
 */
#include "ui/screens/products/category_tree.h"

#include "ui/screens/products/product_text.h"

#include <cctype>
#include <functional>
#include <map>

namespace vx::products {

using nlohmann::json;

namespace {

// Ids become text so that 12 and "12" compare equal; an {"$oid"} object is unwrapped by recursion,
// and other kinds give "", which callers treat as no id.
std::string idText(const json& v) {
  if (v.is_string()) return v.get<std::string>();
  if (v.is_number()) return v.dump();
  if (v.is_object() && v.contains("$oid")) return idText(v["$oid"]);
  return "";
}

} // namespace

CategoryTree CategoryTree::fromAnswer(const json& answer) {
  const json* list = &answer;
  if (answer.is_object() && answer.contains("categories")) list = &answer["categories"];
  CategoryTree tree;
  if (!list->is_array()) return tree;

  struct Raw {
    std::string id, name, icon, parent;
  };
  std::vector<Raw> raw;
  std::map<std::string, std::size_t> byId;
  for (const auto& c : *list) {
    if (!c.is_object()) continue;
    Raw r{idText(c.value("_id", json())),
          c.value("name", json()).is_string() ? c["name"].get<std::string>() : "",
          c.value("icon", json()).is_string() ? c["icon"].get<std::string>() : "",
          idText(c.value("parent_id", json()))};
    // The first entry with an id wins; a later duplicate or an entry without an id is dropped.
    if (r.id.empty() || byId.count(r.id)) continue;
    byId[r.id] = raw.size();
    raw.push_back(std::move(r));
  }
  // Roots are categories without a parent (or with one that is not listed); then two levels.
  auto add = [&](const Raw& r, int depth, int parent) {
    Node n{r.id, r.name, r.icon, depth, parent, {}};
    tree.nodes_.push_back(std::move(n));
    // Links are kept as indexes because push_back may move the nodes, which would leave pointers
    // to them dangling.
    int index = static_cast<int>(tree.nodes_.size()) - 1;
    tree.byId_[tree.nodes_.back().id] = index;
    if (parent >= 0) {
      tree.nodes_[parent].children.push_back(index);
    } else {
      tree.roots_.push_back(index);
    }
    return index;
  };
  std::function<void(const std::string&, int, int)> addChildren = [&](const std::string& parentId,
                                                                      int depth, int parent) {
    // With roots at depth 0 this stops below depth 2, so deeper categories get no node and lookups
    // of their ids fail.
    if (depth > 2) return;
    for (const auto& r : raw) {
      if (r.parent != parentId || r.parent.empty()) continue;
      int index = add(r, depth, parent);
      addChildren(r.id, depth + 1, index);
    }
  };
  for (const auto& r : raw) {
    if (!r.parent.empty() && byId.count(r.parent) && r.parent != r.id) continue;
    int index = add(r, 0, -1);
    addChildren(r.id, 1, index);
  }
  return tree;
}

int CategoryTree::indexOf(const std::string& id) const {
  auto it = byId_.find(id);
  return it == byId_.end() ? -1 : it->second;
}

const CategoryTree::Node* CategoryTree::find(const std::string& id) const {
  int i = indexOf(id);
  return i < 0 ? nullptr : &nodes_[i];
}

std::string CategoryTree::nameOf(const std::string& id) const {
  const Node* n = find(id);
  return n ? n->name : "";
}

std::string CategoryTree::pathOf(const std::string& id) const {
  const Node* n = find(id);
  if (!n) return id;
  std::string path = n->name;
  // Walks up from the chosen node, putting each parent in front: "Sandals", then "Shoes ›
  // Sandals", then "Fashion › Shoes › Sandals".
  for (int p = n->parent; p >= 0; p = nodes_[p].parent)
    path = nodes_[p].name + " \u203a " + path;
  return path;
}

std::vector<int> CategoryTree::search(const std::string& text) const {
  std::string needle = lowered(text);
  std::vector<int> out;
  std::function<void(int, bool)> visit = [&](int index, bool ancestorMatched) {
    const Node& n = nodes_[index];
    // A match is handed down to the children but not up: "shoe" lists Shoes and the Sandals below
    // it, not their parent Fashion. An empty needle matches every node.
    bool matches = ancestorMatched || lowered(n.name).find(needle) != std::string::npos;
    if (matches) out.push_back(index);
    for (int child : n.children)
      visit(child, matches);
  };
  for (int root : roots_)
    visit(root, false);
  return out;
}

// Needs a valid index, since -1 from indexOf() would read outside the vector; callers test for it
// first.
int CategoryTree::rootOf(int index) const {
  while (nodes_[index].parent >= 0)
    index = nodes_[index].parent;
  return index;
}

std::pair<json, json> CategoryTree::editorIds(const std::string& id) const {
  int i = indexOf(id);
  if (i < 0 || nodes_[i].depth == 0) return {json(id), json(nullptr)};
  // The middle level is left out: Sandals under Shoes under Fashion gives the ids of Fashion and
  // Sandals.
  return {json(nodes_[rootOf(i)].id), json(id)};
}

std::optional<std::pair<std::string, std::optional<std::string>>>
CategoryTree::createIds(const std::string& id) const {
  int i = indexOf(id);
  if (i < 0) return std::nullopt;
  if (nodes_[i].depth == 0) return std::make_pair(id, std::optional<std::string>());
  return std::make_pair(nodes_[rootOf(i)].id, std::optional<std::string>(id));
}

} // namespace vx::products
