#pragma once

#include "ui/runtime/dialogs.h"
#include "ui/screens/pos/cart_types.h"
#include "ui/screens/pos/customer_search.h"

#include <optional>
#include <string>

namespace vx::pos {

// `CustomerPicker`: attach a customer to the sale from the synced customers, a name for this
// sale only, or a new customer (created on the backend, or on this device when it cannot be
// reached). Answers the customer to attach, or none for "Remove"; closing it answers nothing.
class CustomerPicker final : public ui::Sheet<std::optional<SaleCustomer>> {
public:
  static constexpr std::size_t kMaxRows = 100;

  explicit CustomerPicker(std::optional<SaleCustomer> selected);
  html::Node render() override;

private:
  html::Node renderList();
  html::Node renderForm();
  html::Node formField(const std::string& fieldId, const std::string& labelText,
                       std::string CustomerDraft::*field, const std::string& inputType,
                       bool upperCase = false, int maxLength = 0);
  void choose(std::optional<SaleCustomer> customer);
  ui::Task<void> save();

  std::optional<SaleCustomer> selected_;
  std::string search_;
  bool creating_ = false;
  CustomerDraft draft_;
  std::string error_;
  bool saving_ = false;
};

ui::Task<std::optional<std::optional<SaleCustomer>>>
openCustomerPicker(std::optional<SaleCustomer> selected);

} // namespace vx::pos
