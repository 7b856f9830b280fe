#pragma once

#include <cstdint>
#include <string_view>

namespace vx::api {

// The token of an Authorization header: its value less a leading word "Bearer" (any letter
// case) and the blanks after it.
std::string_view bearerToken(std::string_view authorization);

// Whether a 401 for this token means the session has expired (and the user is signed out), as
// opposed to a refusal of a token that is still within its lifetime. Expired: the token has no
// second "."-separated segment; that segment is not base64url (padding optional) of a JSON
// object; the object's `exp` is not a number; or exp x 1000 < nowMs - 5000.
bool isTokenExpired(std::string_view token, std::int64_t nowMs);

} // namespace vx::api
