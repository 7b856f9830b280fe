#pragma once

#include "ui/runtime/dialogs.h"
#include "ui/screens/pos/cart_types.h"

#include <optional>
#include <vector>

namespace vx::pos {

// `BranchPicker`: which business location the till's sales are recorded at. A tap answers it.
class BranchPicker final : public ui::Sheet<TillLocation> {
public:
  BranchPicker(std::vector<TillLocation> locations, std::optional<TillLocation> current)
      : locations_(std::move(locations)), current_(std::move(current)) {}
  html::Node render() override;

private:
  std::vector<TillLocation> locations_;
  std::optional<TillLocation> current_;
};

} // namespace vx::pos
