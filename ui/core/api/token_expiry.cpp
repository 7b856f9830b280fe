/*
 * Two pure functions work on Authorization values: one strips the scheme word, the other decodes
 * the token's middle segment and compares its exp claim with the caller's clock. A token that
 * cannot be read counts as expired.
 */
#include "ui/core/api/token_expiry.h"

#include "ui/runtime/base64.h"

#include <cctype>
#include <nlohmann/json.hpp>

namespace vx::api {
namespace {

// Tolerates a few seconds of difference between this machine's clock and the backend's.
constexpr std::int64_t kClockMarginMs = 5000;

bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

} // namespace

std::string_view bearerToken(std::string_view authorization) {
  constexpr std::string_view kWord = "bearer";
  // Without a blank right after the word, as in "bearerabc" or a lone "Bearer", the value comes
  // back whole.
  if (authorization.size() > kWord.size() && isBlank(authorization[kWord.size()])) {
    bool matches = true;
    for (std::size_t i = 0; i < kWord.size(); ++i)
      matches &= std::tolower(static_cast<unsigned char>(authorization[i])) == kWord[i];
    if (matches) {
      authorization.remove_prefix(kWord.size());
      while (!authorization.empty() && isBlank(authorization.front()))
        authorization.remove_prefix(1);
    }
  }
  return authorization;
}

bool isTokenExpired(std::string_view token, std::int64_t nowMs) {
  const auto first = token.find('.');
  if (first == std::string_view::npos) return true;
  std::string_view payload = token.substr(first + 1);
  // With no second dot, find gives npos and the rest is the payload, so "a.b" yields "b".
  payload = payload.substr(0, payload.find('.'));
  auto decoded = base64Decode(payload);
  if (!decoded) return true;
  // A parse error gives a discarded value, which the is_object test below turns away.
  auto claims = nlohmann::json::parse(*decoded, nullptr, /*allow_exceptions=*/false);
  if (!claims.is_object()) return true;
  auto exp = claims.find("exp");
  if (exp == claims.end() || !exp->is_number()) return true;
  // With exp 1000 the token counts as expired from nowMs 1,005,001.
  return exp->get<double>() * 1000.0 < static_cast<double>(nowMs - kClockMarginMs);
}

} // namespace vx::api
