/*
 * Opens the payment sheet as a dialog and waits for its answer.
 */
#include "ui/screens/pos/tender_entry.h"

#include "ui/runtime/app.h"
#include "ui/screens/pos/tender_sheet.h"

namespace vx::pos {

ui::Task<std::optional<SaleResult>> openTenderSheet(TenderRequest request) {
  // Kept aside because request is moved into the sheet below.
  auto inFlight = request.onPaymentInFlight;
  auto sheet = std::make_unique<TenderSheet>(std::move(request));
  auto sale = co_await ui::App::current().dialogs().open<SaleResult>(std::move(sheet));
  // Runs for a closed sheet too.
  if (inFlight) inFlight(false);
  co_return sale;
}

} // namespace vx::pos
