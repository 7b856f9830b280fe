#pragma once

#include <functional>

namespace vx::ui {

// Something the interface shows may have changed (a store was set, a task resumed with an
// answer): the running app renders again on this loop turn. Does nothing without an app.
void notifyStateChanged();
void setStateChangedHook(std::function<void()> hook);

} // namespace vx::ui
