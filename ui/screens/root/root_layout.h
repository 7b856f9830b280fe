#pragma once

#include "ui/runtime/screen.h"

namespace vx::screens {

// The root of every route: until the session is restored, the fonts are in and the wordmark
// has loaded (or failed), it shows the loader instead of the route; then the start-up notices
// above it.
class RootLayout final : public ui::Layout {
public:
  html::Node wrap(html::Node content, const ui::RouteMatch& route) override;

private:
  bool logoSettled_ = false;
  bool logoFailed_ = false;
  bool recoveryDismissed_ = false;
};

} // namespace vx::screens
