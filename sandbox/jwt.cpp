/*
 * Signs and checks HS256 tokens: three base64url parts joined by dots, the last an HMAC over the
 * first two exactly as sent.
 */
#include "sandbox/jwt.h"

#include "sandbox/crypto.h"

namespace vx::sandbox {

using nlohmann::json;

std::string signJwt(const json& payload, std::string_view secret) {
  const json header = {{"alg", "HS256"}, {"typ", "JWT"}};
  std::string signingInput = base64UrlEncode(header.dump()) + "." + base64UrlEncode(payload.dump());
  return signingInput + "." + base64UrlEncode(hmacSha256(secret, signingInput));
}

std::optional<json> verifyJwt(std::string_view token, std::string_view secret, std::int64_t nowMs) {
  std::size_t first = token.find('.');
  if (first == std::string_view::npos) return std::nullopt;
  std::size_t second = token.find('.', first + 1);
  if (second == std::string_view::npos || token.find('.', second + 1) != std::string_view::npos)
    return std::nullopt;
  std::string_view signingInput = token.substr(0, second);
  auto signature = base64UrlDecode(token.substr(second + 1));
  // The signature covers the encoded text, so it is settled before the header or payload is
  // decoded or parsed.
  if (!signature || !constantTimeEquals(*signature, hmacSha256(secret, signingInput)))
    return std::nullopt;
  auto headerText = base64UrlDecode(token.substr(0, first));
  auto payloadText = base64UrlDecode(token.substr(first + 1, second - first - 1));
  if (!headerText || !payloadText) return std::nullopt;
  // With exceptions off, broken JSON gives a discarded value, which the is_object() tests below
  // turn down.
  json header = json::parse(*headerText, nullptr, false);
  json payload = json::parse(*payloadText, nullptr, false);
  // The algorithm is fixed here, never taken from the token.
  if (!header.is_object() || header.value("alg", "") != "HS256" || !payload.is_object())
    return std::nullopt;
  auto exp = payload.find("exp");
  if (exp == payload.end() || !exp->is_number()) return std::nullopt;
  // exp is in seconds and nowMs in milliseconds: exp 100 is refused from nowMs 100000 on, as
  // equality counts as expired.
  if (exp->get<double>() * 1000.0 <= static_cast<double>(nowMs)) return std::nullopt;
  return payload;
}

} // namespace vx::sandbox
