#pragma once

#include "ui/runtime/record_text.h"

#include <optional>
#include <string>
#include <string_view>

namespace vx::screens::auth {

// A plausible e-mail address: one "@" with text before it, and a dot inside the domain.
bool isValidEmail(std::string_view email);

// Registration's password rules, in order; the first one broken, or nothing.
std::optional<std::string> registrationPasswordProblem(std::string_view password);
// The staff invitation's wording of the same rules ("Password must include …").
std::optional<std::string> invitationPasswordProblem(std::string_view password);

// An optional M-Pesa number: after removing blanks, a Safaricom mobile number — an optional
// "+254", "254" or "0", then "7", then eight digits.
bool isSafaricomNumber(std::string_view number);
inline constexpr std::string_view kSafaricomNumberError =
    "Enter a valid Safaricom number e.g. 0712345678";

} // namespace vx::screens::auth
