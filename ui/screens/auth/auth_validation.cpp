/*
 * Checks what a person types into the signed-out forms, with functions that keep no state: each
 * takes the text and gives either yes or no, or the sentence to show. The two password functions
 * run the same checks in the same order and differ only in wording, so a rule changed in one has
 * to be changed in the other.
 */
#include "ui/screens/auth/auth_validation.h"

#include <algorithm>
#include <cctype>

namespace vx::screens::auth {
namespace {

// The cast matters: the cctype tests are undefined for negative values, which a plain char can
// hold for the bytes of UTF-8 text.
bool anyOf(std::string_view text, int (*test)(int)) {
  return std::any_of(text.begin(), text.end(),
                     [test](char c) { return test(static_cast<unsigned char>(c)) != 0; });
}

// Neither an ASCII letter nor a digit (a letter of another script counts as special here, as
// it does for the backend's check).
bool hasSpecial(std::string_view text) {
  return std::any_of(text.begin(), text.end(),
                     [](char c) { return std::isalnum(static_cast<unsigned char>(c)) == 0; });
}

bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

} // namespace

bool isValidEmail(std::string_view raw) {
  std::string email = trimmed(raw);
  if (email.empty() || std::any_of(email.begin(), email.end(), isBlank)) return false;
  auto at = email.find('@');
  if (at == std::string::npos || at == 0 || email.find('@', at + 1) != std::string::npos)
    return false;
  std::string_view domain = std::string_view(email).substr(at + 1);
  auto dot = domain.rfind('.');
  return dot != std::string_view::npos && dot > 0 && dot + 1 < domain.size();
}

std::optional<std::string> registrationPasswordProblem(std::string_view password) {
  if (characterCount(password) < 8) return "Password must be at least 8 characters";
  if (!anyOf(password, std::isupper)) return "Must include an uppercase letter";
  if (!anyOf(password, std::islower)) return "Must include a lowercase letter";
  if (!anyOf(password, std::isdigit)) return "Must include a number";
  if (!hasSpecial(password)) return "Must include a special character";
  return std::nullopt;
}

std::optional<std::string> invitationPasswordProblem(std::string_view password) {
  if (characterCount(password) < 8) return "Password must be at least 8 characters";
  if (!anyOf(password, std::isupper)) return "Password must include an uppercase letter";
  if (!anyOf(password, std::islower)) return "Password must include a lowercase letter";
  if (!anyOf(password, std::isdigit)) return "Password must include a number";
  if (!hasSpecial(password)) return "Password must include a special character";
  return std::nullopt;
}

bool isSafaricomNumber(std::string_view number) {
  std::string digits;
  for (char c : number) {
    if (!isBlank(c)) digits += c;
  }
  // At most one prefix is cut: "0712345678" and "+254 712 345 678" both leave "712345678", while
  // "2540712345678" leaves ten characters and fails.
  std::string_view rest = digits;
  if (rest.starts_with("+254"))
    rest.remove_prefix(4);
  else if (rest.starts_with("254"))
    rest.remove_prefix(3);
  else if (rest.starts_with("0"))
    rest.remove_prefix(1);
  // The size test comes first, so rest[0] is not read from an empty text.
  if (rest.size() != 9 || rest[0] != '7') return false;
  return std::all_of(rest.begin(), rest.end(), [](char c) { return c >= '0' && c <= '9'; });
}

} // namespace vx::screens::auth
