/*
 * Turns a signed token into the identity a request acts for, and issues such tokens. Of the
 * token's claims, authenticate itself reads just the user and seller ids; account state and
 * permissions come from the database on each call, so a change to them counts from the next
 * request instead of waiting for the token to expire. The role presets and the password rule serve
 * the routes that create and edit accounts.
 */
#include "sandbox/session.h"

#include "sandbox/core.h"
#include "sandbox/crypto.h"
#include "sandbox/http_util.h"
#include "sandbox/jwt.h"

#include <algorithm>
#include <cctype>

namespace vx::sandbox {

// An owner's permission list stays empty, so it is the staff flag that lets owners through; a
// staff member needs the exact key in the list.
bool Principal::can(const std::string& permission) const {
  return !staff ||
         std::find(permissions.begin(), permissions.end(), permission) != permissions.end();
}

const std::vector<std::string>& permissionKeys() {
  // permissionsFrom refuses a key that is not in this list, so a new permission has to be added
  // here before it can be granted.
  static const std::vector<std::string> keys = {
      "manage_orders",   "manage_inventory", "view_customers",  "view_analytics", "manage_payouts",
      "record_expenses", "view_accounting",  "manage_settings", "manage_staff"};
  return keys;
}

std::optional<json> rolePreset(const std::string& role) {
  if (role == "admin") return json(permissionKeys());
  if (role == "manager")
    return json{"manage_orders", "manage_inventory", "view_customers", "view_analytics",
                "manage_settings"};
  if (role == "staff") return json{"manage_orders", "manage_inventory", "view_customers"};
  // An empty array is a known role that grants nothing by itself, unlike nullopt, which callers
  // treat as an invalid role.
  if (role == "custom") return json::array();
  return std::nullopt;
}

std::string bearerToken(const httplib::Request& req) {
  std::string header = req.get_header_value("Authorization");
  // "bearer " is seven characters with its space. A shorter header must stop here, because
  // substr(7) throws when the string has fewer than seven.
  if (header.size() < 7 || lowerCase(header.substr(0, 7)) != "bearer ") return {};
  return trimmed(header.substr(7));
}

std::optional<Principal> authenticate(Core& core, std::string_view token) {
  if (token.empty()) return std::nullopt;
  auto payload = verifyJwt(token, core.tokenSecret, core.now());
  if (!payload) return std::nullopt;
  auto user = core.accounts->userById(payload->value("sub", ""));
  // The seller id in the token must still match the account, so a token issued under another
  // seller is refused.
  if (!user || !user->active || user->sellerId != payload->value("sid", "")) return std::nullopt;
  Principal p{user->id, user->sellerId, user->kind == "staff", {}};
  if (p.staff) {
    auto staff = core.store->get("staff", user->sellerId, user->id);
    // Staff need a live staff record besides an active account; a record without a status counts
    // as active.
    if (!staff || staff->value("status", "active") != "active") return std::nullopt;
    for (const auto& key : staff->value("permissions", json::array())) {
      if (key.is_string()) p.permissions.push_back(key.get<std::string>());
    }
  }
  return p;
}

std::string issueToken(Core& core, const Accounts::User& user) {
  // The clock runs in milliseconds while iat and exp are whole seconds, so 1999 ms becomes 1.
  std::int64_t now = core.now();
  json payload = {{"sub", user.id},
                  {"sid", user.sellerId},
                  {"kind", user.kind},
                  {"iat", now / 1000},
                  {"exp", (now + core.options.tokenLifetimeMs) / 1000},
                  {"jti", randomHex(8)}};
  return signJwt(payload, core.tokenSecret);
}

json sessionAnswer(Core& core, const Accounts::User& user) {
  json answer = {
      {"token", issueToken(core, user)},
      {"seller",
       core.store->get("sellers", user.sellerId, user.sellerId).value_or(json::object())}};
  if (user.kind == "staff") {
    answer["staff"] = core.store->get("staff", user.sellerId, user.id).value_or(json::object());
  }
  return answer;
}

} // namespace vx::sandbox

namespace vx::sandbox {

std::optional<std::string> passwordProblem(std::string_view password, bool strict) {
  if (password.size() < 8) return "Password must be at least 8 characters";
  if (!strict) return std::nullopt;
  // The cast to unsigned char matters: the cctype functions are undefined for negative char
  // values, which bytes above 127 can be.
  auto any = [&](auto test) {
    return std::any_of(password.begin(), password.end(),
                       [&](char c) { return test(static_cast<unsigned char>(c)); });
  };
  if (!any([](unsigned char c) { return std::isupper(c); }))
    return "Password must include an uppercase letter";
  if (!any([](unsigned char c) { return std::islower(c); }))
    return "Password must include a lowercase letter";
  if (!any([](unsigned char c) { return std::isdigit(c); }))
    return "Password must include a number";
  if (!any([](unsigned char c) { return !std::isalnum(c); }))
    return "Password must include a special character";
  return std::nullopt;
}

} // namespace vx::sandbox
