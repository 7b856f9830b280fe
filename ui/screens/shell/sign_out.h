#pragma once

#include "ui/runtime/task.h"

#include <cstddef>
#include <string>

namespace vx::session {

// "3 changes haven't reached the server yet" ("1 change hasn't …").
std::string unsentChangesText(std::size_t count);

// The sign-out the business menu and the account tab offer: "Are you sure you want to log out?"
// and, when changes have not reached the server yet, how many, with a choice to sync them
// first. Signing out anyway sets them aside for this account; they are sent at its next
// sign-in. Returns when the person has signed out or changed their mind.
ui::Task<void> confirmAndLogout();

} // namespace vx::session
