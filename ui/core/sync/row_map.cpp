/*
 * Finds rows by hashing the id to a shard, and makes new map versions by copying a shard at its
 * first write. A builder begins with the base map's shard pointers and reads through them; its
 * writes go through own(), so the base stays as it was.
 */
#include "ui/core/sync/row_map.h"

#include <functional>

namespace vx::sync {

std::size_t RowMap::shardOf(std::string_view id) {
  return std::hash<std::string_view>{}(id) % kShards;
}

RowPtr RowMap::find(std::string_view id) const {
  const auto& shard = shards_[shardOf(id)];
  if (!shard) return nullptr;
  auto it = shard->find(std::string(id));
  return it == shard->end() ? nullptr : it->second;
}

RowPtr RowMap::Builder::find(std::string_view id) const {
  const auto& shard = shards_[shardOf(id)];
  if (!shard) return nullptr;
  auto it = shard->find(std::string(id));
  return it == shard->end() ? nullptr : it->second;
}

// owned_ points at the same object that shards_ keeps alive as const, so find() sees a write at
// once.
RowMap::Builder::MutableShard& RowMap::Builder::own(std::size_t index) {
  if (!owned_[index]) {
    auto copy = shards_[index] ? std::make_shared<MutableShard>(*shards_[index])
                               : std::make_shared<MutableShard>();
    owned_[index] = copy.get();
    shards_[index] = std::move(copy);
  }
  return *owned_[index];
}

void RowMap::Builder::set(const std::string& id, RowPtr row) {
  auto& shard = own(shardOf(id));
  auto [it, inserted] = shard.insert_or_assign(id, std::move(row));
  (void)it;
  if (inserted) ++size_;
}

bool RowMap::Builder::erase(const std::string& id) {
  const std::size_t index = shardOf(id);
  // Checked before own(), so erasing an absent id copies nothing and the shard keeps its identity.
  if (!shards_[index] || !shards_[index]->count(id)) return false;
  own(index).erase(id);
  --size_;
  return true;
}

RowMap RowMap::Builder::build() && {
  RowMap map;
  for (std::size_t i = 0; i < kShards; ++i) {
    // An emptied shard is dropped, so an empty table holds no shards at all.
    if (shards_[i] && !shards_[i]->empty()) map.shards_[i] = std::move(shards_[i]);
  }
  map.size_ = size_;
  owned_ = {};
  return map;
}

} // namespace vx::sync
