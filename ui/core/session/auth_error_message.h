#pragma once

#include "ui/core/api/api_error.h"

#include <string>
#include <string_view>

namespace vx::session {

// The sentence the sign-in screens show for a failure: for an answer from the backend, its
// `error`, else its `message`, else the fallback; for any other failure its own text; else the
// fallback.
std::string authErrorMessage(const api::Error& error, std::string_view fallback);

} // namespace vx::session
