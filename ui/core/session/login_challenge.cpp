/*
 * Turns the backend's login answer into a LoginChallenge. Id, expiry and destinations are checked
 * in that order, and the first failure throws the same LoginChallengeError. The result is built in
 * a local, so a caller gets a complete challenge or none.
 */
#include "ui/core/session/login_challenge.h"

#include "ui/core/money/intl.h"
#include "ui/runtime/record_text.h"

namespace vx::session {
namespace {} // namespace

LoginChallenge validateLoginChallenge(const nlohmann::json& answer, ui::Millis wallNowMs) {
  if (!answer.is_object()) throw LoginChallengeError();
  LoginChallenge challenge;
  auto id = answer.find("challenge_id");
  if (id == answer.end() || !id->is_string() || id->get_ref<const std::string&>().empty())
    throw LoginChallengeError();
  challenge.challengeId = id->get<std::string>();

  auto expires = answer.find("expires_at");
  if (expires == answer.end() || !expires->is_string()) throw LoginChallengeError();
  auto at = money::parseIsoTimestamp(expires->get_ref<const std::string&>());
  // An expiry equal to `wallNowMs` is refused too, in step with LoginChallenge::expired().
  if (!at || *at <= wallNowMs) throw LoginChallengeError();
  challenge.expiresAtMs = *at;

  auto destinations = answer.find("destinations");
  if (destinations == answer.end() || !destinations->is_array()) throw LoginChallengeError();
  bool hasEmail = false;
  for (const auto& d : *destinations) {
    // A malformed entry is skipped rather than fatal; only a list without e-mail fails, below.
    if (!d.is_object()) continue;
    std::string channel = textOf(d, "channel");
    if (channel != "email" && channel != "whatsapp") continue;
    std::string masked = textOf(d, "masked");
    hasEmail |= channel == "email";
    challenge.destinations.push_back({channel, masked});
  }
  if (!hasEmail) throw LoginChallengeError();
  return challenge;
}

} // namespace vx::session
