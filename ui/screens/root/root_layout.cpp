/*
 * Holds back the routed content behind a loader until session, fonts and wordmark are all settled,
 * then puts the start-up notices before it.
 */
#include "ui/screens/root/root_layout.h"

#include "ui/core/session/auth_store.h"
#include "ui/runtime/app.h"
#include "ui/screens/root/startup_notices.h"

namespace vx::screens {

using namespace html;

Node RootLayout::wrap(Node content, const ui::RouteMatch&) {
  const bool sessionReady = session::useAuthStore().state().isReady;
  const bool fontsReady = ui::App::current().page().state().fontsReady;
  // The loader's own image sets logoSettled_, so the loader has to be drawn first.
  if (sessionReady && fontsReady && logoSettled_)
    return fragment(startupNotices(recoveryDismissed_), std::move(content));
  return div(cls("loader"), role("status"), ariaLabel("Loading Vendrix"),
             img(cls("loader-wordmark"), src("/images/wordmark.svg"), attr("alt", "Vendrix"),
                 onLoad([this] { logoSettled_ = true; }), onError([this] {
                   // A failed image settles too; otherwise the loader would never give way.
                   logoSettled_ = true;
                   logoFailed_ = true;
                 })),
             when(logoFailed_, p(cls("loader-error"), "Could not load the Vendrix logo.")),
             span(cls("spinner spinner-sm spinner-white")));
}

} // namespace vx::screens
