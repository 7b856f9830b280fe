#pragma once

#include "ui/runtime/html.h"
#include "ui/screens/pos/cart_types.h"

#include <functional>
#include <optional>
#include <string>

namespace vx::pos {

// `CustomersTab`: the synced customers to attach to the sale (at most 200 rows), a name for this
// sale only, and the customer on the sale.
class CustomersTab {
public:
  static constexpr std::size_t kMaxRows = 200;

  // `onSelect` gets the customer to attach, or none to detach.
  html::Node render(const std::optional<SaleCustomer>& selected,
                    const std::function<void(std::optional<SaleCustomer>)>& onSelect);

private:
  std::string search_;
  std::string quickName_;
};

} // namespace vx::pos
