#pragma once

#include <exception>
#include <string>
#include <string_view>

namespace vx::session {

// The sentence the sign-in screens show for a failure: for an answer from the backend, its
// `error`, else its `message`, else the fallback; for any other error its own text; else the
// fallback.
std::string authErrorMessage(const std::exception& error, std::string_view fallback);
std::string authErrorMessage(const std::exception_ptr& error, std::string_view fallback);

} // namespace vx::session
