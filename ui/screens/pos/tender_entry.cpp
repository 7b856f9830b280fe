#include "ui/screens/pos/tender_entry.h"

#include "ui/runtime/app.h"

namespace vx::pos {

ui::Task<std::optional<SaleResult>> openTenderSheet(TenderRequest request) {
  (void)request;
  co_await ui::App::current().dialogs().alert("Payment is not available yet",
                                              "Charging a sale comes with the payment sheet.");
  co_return std::nullopt;
}

} // namespace vx::pos
