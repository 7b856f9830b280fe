#pragma once

#include "ui/runtime/html.h"

namespace vx::screens {

// What the merchant must know about how this start went, shown above every screen: the profile
// cannot be stored at all (a full disk), a damaged profile was recovered (and how much of it),
// or the sign-in token is still held by a locked keyring. `recoveryDismissed` belongs to the
// caller, which lives as long as the interface.
html::Node startupNotices(bool& recoveryDismissed);

} // namespace vx::screens
