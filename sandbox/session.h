#pragma once

#include "sandbox/accounts.h"

#include <httplib.h>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vx::sandbox {

class Core;

// Who a request acts for: the business (seller) and, for a staff member, their permissions.
struct Principal {
  std::string userId, sellerId;
  bool staff = false;
  std::vector<std::string> permissions;
  bool can(const std::string& permission) const; // the owner can do everything
};

// The permission keys, in their display order, and the role presets.
const std::vector<std::string>& permissionKeys();
std::optional<nlohmann::json> rolePreset(const std::string& role); // nothing for unknown roles

// "Authorization: Bearer <token>" (any case of the word), else "".
std::string bearerToken(const httplib::Request& req);
// A valid, unexpired token of an active account; nothing otherwise.
std::optional<Principal> authenticate(Core& core, std::string_view token);
std::string issueToken(Core& core, const Accounts::User& user);
// A signed-in session: `token`, `seller` and, for a staff member, `staff`.
nlohmann::json sessionAnswer(Core& core, const Accounts::User& user);

} // namespace vx::sandbox

namespace vx::sandbox {

// What is wrong with a new password: at least 8 characters always; with `strict` also an
// upper-case and a lower-case letter, a digit and another character. Nothing when it is fine.
std::optional<std::string> passwordProblem(std::string_view password, bool strict);

} // namespace vx::sandbox
