/*
 * Holds one callback per thread, so a notification reaches only a hook set on the same thread.
 */
#include "ui/runtime/invalidate.h"

namespace vx::ui {
namespace {
thread_local std::function<void()> stateChangedHook;
}

void notifyStateChanged() {
  if (stateChangedHook) stateChangedHook();
}

void setStateChangedHook(std::function<void()> hook) {
  stateChangedHook = std::move(hook);
}

} // namespace vx::ui
