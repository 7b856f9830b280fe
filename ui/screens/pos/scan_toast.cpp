/*
 * Keeps the outcome of the latest scan in shown_: show fills it, restarts the expiry and plays the
 * tone, and render draws nothing while it is empty.
 */
#include "ui/screens/pos/scan_toast.h"

#include "ui/runtime/app.h"

namespace vx::pos {

using namespace html;

void ScanToast::show(bool hit, std::string title, std::string detail) {
  shown_ = Shown{hit, std::move(title), std::move(detail)};
  timer_.start(expire());
  ui::App::current().effects().playTone(hit ? kHitToneHz : kMissToneHz, kToneGain, kToneMs);
}

ui::Task<void> ScanToast::expire() {
  co_await ui::delay(kShowMs);
  shown_.reset();
}

// A miss takes the alert role, which screen readers announce at once, while a hit is a polite
// status.
Node ScanToast::render() const {
  if (!shown_) return nothing();
  return div(cls(shown_->hit ? "pos-scan-toast" : "pos-scan-toast pos-scan-toast-miss"),
             role(shown_->hit ? "status" : "alert"), testId("scan-toast"),
             iconNode(shown_->hit ? "checkmark-circle" : "alert-circle", "icon-lg"),
             div(cls("column"), div(cls("semibold"), shown_->title),
                 when(!shown_->detail.empty(), div(cls("pos-scan-toast-detail"), shown_->detail))));
}

} // namespace vx::pos
