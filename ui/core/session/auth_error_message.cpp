/*
 * Chooses one sentence to show for a failed request, depending on whether the backend answered.
 */
#include "ui/core/session/auth_error_message.h"

namespace vx::session {

std::string authErrorMessage(const api::Error& error, std::string_view fallback) {
  if (error.hasResponse()) {
    if (auto text = error.bodyText("error")) return *text;
    if (auto text = error.bodyText("message")) return *text;
    return std::string(fallback);
  }
  // Reached only without an answer; an answered error's own text is never shown.
  return error.ownText().empty() ? std::string(fallback) : error.ownText();
}

} // namespace vx::session
