/*
 * Turns the std::system_error of a refused thread start into an empty optional, so callers need no
 * handler.
 */
#include "host/printing/thread_starter.h"

#include <system_error>

namespace vx::printing {

std::optional<std::thread> startThread(std::function<void()> body) {
  try {
    return std::thread(std::move(body));
  } catch (const std::system_error&) {
    return std::nullopt;
  }
}

} // namespace vx::printing
