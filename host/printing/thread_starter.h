#pragma once

#include <functional>
#include <optional>
#include <thread>

namespace vx::printing {

// Starts a thread running the body, or answers nothing when the system refuses one (thread
// exhaustion). Callers must still answer without it, so they run the work themselves.
using ThreadStarter = std::function<std::optional<std::thread>(std::function<void()> body)>;

std::optional<std::thread> startThread(std::function<void()> body);

} // namespace vx::printing
