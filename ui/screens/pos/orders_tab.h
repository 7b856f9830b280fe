#pragma once

#include "ui/runtime/html.h"
#include "ui/runtime/scope.h"

#include <cstddef>
#include <string>

namespace vx::pos {

// `OrdersTab`: the recent sales of the synced `orders` table — today's summary, filter chips,
// search, day sections, 100 rows at a time — and the sale detail sheet.
class OrdersTab {
public:
  static constexpr std::size_t kPageSize = 100;

  html::Node render();

private:
  ui::Task<void> refresh();
  ui::Task<void> openDetail(std::string orderId);

  std::string filter_ = "all";
  std::string search_;
  std::size_t shown_ = kPageSize;
  bool refreshing_ = false;
  ui::Scope scope_;
};

} // namespace vx::pos
