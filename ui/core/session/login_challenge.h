#pragma once

#include "ui/runtime/clock.h"

#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vx::session {

inline constexpr std::string_view kLoginVerificationUnavailable =
    "Login verification is unavailable. Please update the app or try again later.";

// One way the backend can deliver a sign-in code.
struct LoginDestination {
  std::string channel; // "email" or "whatsapp"
  std::string masked;  // the partly hidden address or number
  bool operator==(const LoginDestination&) const = default;
};

// The answer of authAPI.login, checked.
struct LoginChallenge {
  std::string challengeId;
  ui::Millis expiresAtMs = 0; // wall-clock milliseconds
  std::vector<LoginDestination> destinations;
  bool operator==(const LoginChallenge&) const = default;

  bool expired(ui::Millis wallNowMs) const { return wallNowMs >= expiresAtMs; }
};

class LoginChallengeError : public std::runtime_error {
public:
  LoginChallengeError() : std::runtime_error(std::string(kLoginVerificationUnavailable)) {}
};

// The challenge when the answer has a `challenge_id`, an `expires_at` that reads as a date later
// than `wallNowMs`, and at least one "email" destination; otherwise throws LoginChallengeError.
// Destinations other than e-mail and WhatsApp are left out: this app cannot offer them.
LoginChallenge validateLoginChallenge(const nlohmann::json& answer, ui::Millis wallNowMs);

} // namespace vx::session
