#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace vx::products {

// The merchant's categories as the product forms show them: roots, their children and the
// children's children (deeper ones are left out), each in the order the backend listed them.
class CategoryTree {
public:
  struct Node {
    std::string id, name, icon;
    int depth = 0;             // 0 for a root
    int parent = -1;           // index of the parent node
    std::vector<int> children; // indexes, in list order
  };

  CategoryTree() = default;
  // From `categoryAPI.list`'s answer: `categories`, or a bare array. A `parent_id` may arrive as
  // a number or an {"$oid"} object; it is compared as text.
  static CategoryTree fromAnswer(const nlohmann::json& answer);

  const std::vector<Node>& nodes() const { return nodes_; }
  const std::vector<int>& roots() const { return roots_; }
  bool empty() const { return nodes_.empty(); }
  const Node* find(const std::string& id) const;
  // "Fashion › Shoes › Sandals"; the id itself when it is not in the tree.
  std::string pathOf(const std::string& id) const;
  std::string nameOf(const std::string& id) const; // "" when unknown
  // In tree order: every category whose name holds the text (ignoring case), with all the
  // descendants of a matching one.
  std::vector<int> search(const std::string& text) const;

  // What the editor saves for a chosen category: a root gives itself and null, a deeper one
  // its root and itself, an id not in the tree itself and null.
  std::pair<nlohmann::json, nlohmann::json> editorIds(const std::string& id) const;
  // What a new product sends: a root only `category_id`, a deeper one its root and itself,
  // an unknown id neither (nullopt).
  std::optional<std::pair<std::string, std::optional<std::string>>>
  createIds(const std::string& id) const;

private:
  int rootOf(int index) const;
  int indexOf(const std::string& id) const; // -1 when not in the tree
  std::vector<Node> nodes_;
  std::unordered_map<std::string, int> byId_;
  std::vector<int> roots_;
};

} // namespace vx::products
