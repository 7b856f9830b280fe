#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <unordered_map>

namespace vx::sync {

// One cached backend record. Rows are shared between snapshots and never changed once made.
using RowPtr = std::shared_ptr<const nlohmann::json>;

// An immutable map from `_id` to row that shares structure between versions: the ids are spread
// over a fixed set of shards, and a new version copies only the shards it changes. So a table of
// 50,000 rows gets a new snapshot for one changed row without copying 50,000 entries, and a
// screen still tells by identity whether the rows it shows changed.
class RowMap {
public:
  static constexpr std::size_t kShards = 4096;

  RowMap() = default;

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  // The row of that id, or null.
  RowPtr find(std::string_view id) const;
  bool contains(std::string_view id) const { return find(id) != nullptr; }

  // Calls fn(id, row) for every row, in no particular order.
  template <class Fn> void forEach(Fn&& fn) const {
    for (const auto& shard : shards_) {
      if (!shard) continue;
      for (const auto& [id, row] : *shard)
        fn(id, row);
    }
  }

  // Collects changes to a map and makes the next version from them.
  class Builder {
  public:
    explicit Builder(const RowMap& base) : shards_(base.shards_), size_(base.size_) {}
    RowPtr find(std::string_view id) const;
    void set(const std::string& id, RowPtr row);
    // True when a row of that id was there.
    bool erase(const std::string& id);
    RowMap build() &&;

  private:
    using MutableShard = std::unordered_map<std::string, RowPtr>;
    MutableShard& own(std::size_t index);
    std::array<std::shared_ptr<const MutableShard>, kShards> shards_;
    std::array<MutableShard*, kShards> owned_{};
    std::size_t size_;
  };

private:
  using Shard = std::unordered_map<std::string, RowPtr>;
  static std::size_t shardOf(std::string_view id);
  std::array<std::shared_ptr<const Shard>, kShards> shards_;
  std::size_t size_ = 0;
};

} // namespace vx::sync
