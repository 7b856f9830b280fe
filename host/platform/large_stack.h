#pragma once

#include <cstddef>
#include <functional>

namespace vx::platform {

inline constexpr std::size_t kConfigStackBytes = 8 * 1024 * 1024;

// Runs fn on a new thread with a stack of `bytes` and waits for it to end. False, without
// running fn, when the system refuses such a thread.
bool runOnLargeStack(const std::function<void()>& fn, std::size_t bytes = kConfigStackBytes);

} // namespace vx::platform
