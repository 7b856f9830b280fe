#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace vx::storage {

// Session storage: values that must not outlive the window ("nivo_background_reconciliation").
// Held in memory only, so they end with the process.
class SessionStorage {
public:
  std::optional<std::string> getItem(std::string_view key) const {
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return it->second;
  }
  void setItem(std::string_view key, std::string_view value) {
    values_.insert_or_assign(std::string(key), std::string(value));
  }
  void removeItem(std::string_view key) {
    auto it = values_.find(key);
    if (it != values_.end()) values_.erase(it);
  }
  void clear() { values_.clear(); }

private:
  std::map<std::string, std::string, std::less<>> values_;
};

} // namespace vx::storage
