// Staff members and their invitations. An invitation link carries a random token; only its
// digest is stored, so the link cannot be rebuilt from the database.
#include "sandbox/core.h"
#include "sandbox/crypto.h"
#include "sandbox/http_util.h"
#include "sandbox/ids.h"
#include "sandbox/routes.h"
#include "sandbox/session.h"

#include <algorithm>

namespace vx::sandbox {
namespace {

// Seven days, which is 604800000 ms.
constexpr std::int64_t kInvitationLifetimeMs = 7LL * 24 * 3600 * 1000;

// The shape sent to clients. It leaves out the token hash, and turns the expiry from milliseconds
// into ISO text, while createdAt is already text.
json invitationRecord(const Accounts::Invitation& inv) {
  return {{"_id", inv.id},
          {"email", inv.email},
          {"role", inv.role},
          {"permissions", inv.permissions},
          {"status", inv.status},
          {"expires_at", isoFromMillis(inv.expiresMs)},
          {"created_at", inv.createdAt}};
}

// The permissions asked for, or the role's preset when none are given; nothing when invalid.
std::optional<json> permissionsFrom(const json& body, const std::string& role) {
  // The role is checked first, so an unknown role is refused even when the body lists valid
  // permissions of its own.
  auto preset = rolePreset(role);
  if (!preset) return std::nullopt;
  // A missing field and an empty array differ: without the field the preset applies, while []
  // grants nothing. A null value is not an array and is refused by the next check.
  if (!body.contains("permissions")) return preset;
  const json& asked = body["permissions"];
  if (!asked.is_array()) return std::nullopt;
  json out = json::array();
  for (const auto& key : asked) {
    const auto& keys = permissionKeys();
    if (!key.is_string() ||
        std::find(keys.begin(), keys.end(), key.get<std::string>()) == keys.end())
      return std::nullopt;
    // Drops repeats and keeps the order of first appearance: view_customers, manage_orders,
    // view_customers is stored as the first two.
    if (std::find(out.begin(), out.end(), key) == out.end()) out.push_back(key);
  }
  return out;
}

// Gives the invitation a new token and expiry and answers its link.
std::string renewLink(Core& core, Accounts::Invitation& inv) {
  std::string token = randomHex(24);
  // Replacing the hash retires the previous link once the invitation is saved, because lookups go
  // by the hash of the token in the link. The plain token survives in the returned link and the
  // log line, so this is the moment to hand it out.
  inv.tokenHash = sha256Hex(token);
  inv.expiresMs = core.now() + kInvitationLifetimeMs;
  // Also brings a revoked invitation back to life, which resendInvitation relies on.
  inv.status = "pending";
  core.accounts->saveInvitation(inv);
  std::string link = core.options.publicBaseUrl + "/invite/" + token;
  core.log("[sandbox] Staff invitation for " + inv.email + ": " + link);
  return link;
}

// A true result means the 403 has already been written to the response, so the caller must return
// without sending anything else. Staff who hold manage_staff pass just as the owner does.
bool refuseUnlessStaffManager(const Principal& who, httplib::Response& res) {
  if (who.can("manage_staff")) return false;
  sendError(res, 403, "Only the store owner can manage team members");
  return true;
}

void listStaff(Core& core, const httplib::Request&, httplib::Response& res, const Principal& who) {
  if (refuseUnlessStaffManager(who, res)) return;
  json invitations = json::array();
  for (const auto& inv : core.accounts->pendingInvitations(who.sellerId))
    invitations.push_back(invitationRecord(inv));
  sendJson(res, {{"staff", core.store->list("staff", who.sellerId)}, {"invitations", invitations}});
}

// Validates the whole request before the first write, so a refused invitation leaves earlier ones
// untouched. After that it revokes what the new invitation replaces, and creates and saves the new
// one through renewLink.
void invite(Core& core, const httplib::Request& req, httplib::Response& res, const Principal& who) {
  if (refuseUnlessStaffManager(who, res)) return;
  auto body = readJsonBody(req, res);
  if (!body) return;
  std::string email = lowerCase(trimmed(textField(*body, "email")));
  if (email.empty()) return sendError(res, 400, "Email is required");
  if (!looksLikeEmail(email)) return sendError(res, 400, "Enter a valid email address");
  std::string role = textField(*body, "role");
  if (role.empty()) role = "staff";
  auto permissions = permissionsFrom(*body, role);
  if (!permissions) return sendError(res, 400, "Unknown role or permission");
  // The lookup is not limited to this seller. The users table holds an email address once, so one
  // address cannot serve two stores.
  if (core.accounts->userByEmail(email))
    return sendError(res, 409, "This person already has a Vendrix account", "email_taken");
  // Retires this seller's older pending invitations to the same address, so that the new link
  // replaces them. The loop works on a copy, and saveInvitation carries the new status back.
  for (auto inv : core.accounts->pendingInvitations(who.sellerId)) {
    if (inv.email == email) {
      inv.status = "revoked";
      core.accounts->saveInvitation(inv);
    }
  }
  Accounts::Invitation inv;
  inv.id = newRecordId(core.now());
  inv.sellerId = who.sellerId;
  inv.email = email;
  inv.role = role;
  inv.permissions = *permissions;
  inv.createdAt = core.nowIso();
  // Up to here inv has no token hash, expiry or status; renewLink fills in all three and does the
  // first save, so it must come before invitationRecord.
  std::string link = renewLink(core, inv);
  sendJson(res, {{"invite_link", link}, {"invitation", invitationRecord(inv)}}, 201);
}

void updateMember(Core& core, const httplib::Request& req, httplib::Response& res,
                  const Principal& who) {
  if (refuseUnlessStaffManager(who, res)) return;
  auto body = readJsonBody(req, res);
  if (!body) return;
  // The lookup is bound to the caller's seller id, so the id of another store's member gives 404
  // just like an unknown one.
  auto member = core.store->get("staff", who.sellerId, req.matches[1]);
  if (!member) return sendError(res, 404, "Staff member not found");
  std::string role = textField(*body, "role");
  // A body with permissions alone keeps the stored role, and a body with a role alone takes that
  // role's preset. A record that has no role is treated as custom.
  if (role.empty()) role = member->value("role", "custom");
  auto permissions = permissionsFrom(*body, role);
  if (!permissions) return sendError(res, 400, "Unknown role or permission");
  (*member)["role"] = role;
  (*member)["permissions"] = *permissions;
  sendJson(res, {{"staff", core.save("staff", who.sellerId, *member)}});
}

void revokeMember(Core& core, const httplib::Request& req, httplib::Response& res,
                  const Principal& who) {
  if (refuseUnlessStaffManager(who, res)) return;
  std::string id = req.matches[1];
  if (!core.store->get("staff", who.sellerId, id))
    return sendError(res, 404, "Staff member not found");
  // The staff record and the login share one id, set in acceptInvite, so the same id serves both
  // calls. authenticate checks both, so tokens already issued stop working as well.
  core.remove("staff", who.sellerId, id);
  core.accounts->setActive(id, false);
  sendJson(res, {{"success", true}});
}

// Lets staff edit their own record without manage_staff. The record is found by the signed-in
// user's id, not by anything in the request.
void updateMyProfile(Core& core, const httplib::Request& req, httplib::Response& res,
                     const Principal& who) {
  if (!who.staff) return sendError(res, 400, "Only staff members have a staff profile");
  auto body = readJsonBody(req, res);
  if (!body) return;
  auto member = core.store->get("staff", who.sellerId, who.userId);
  if (!member) return sendError(res, 404, "Staff member not found");
  // The fixed list is what keeps role, permissions and status out of reach here; a field added to
  // it becomes editable by every staff member. Keys missing from the body keep their stored value.
  for (const char* key : {"first_name", "last_name", "phone", "avatar"}) {
    if (body->contains(key)) (*member)[key] = (*body)[key];
  }
  sendJson(res, {{"staff", core.save("staff", who.sellerId, *member)}});
}

void revokeInvitation(Core& core, const httplib::Request& req, httplib::Response& res,
                      const Principal& who) {
  if (refuseUnlessStaffManager(who, res)) return;
  auto inv = core.accounts->invitation(who.sellerId, req.matches[1]);
  if (!inv) return sendError(res, 404, "Invitation not found");
  // The row is kept and marked, so inviteInfo can still report the revoked status while
  // acceptInvite answers 404.
  inv->status = "revoked";
  core.accounts->saveInvitation(*inv);
  sendJson(res, {{"success", true}});
}

void resendInvitation(Core& core, const httplib::Request& req, httplib::Response& res,
                      const Principal& who) {
  if (refuseUnlessStaffManager(who, res)) return;
  auto inv = core.accounts->invitation(who.sellerId, req.matches[1]);
  // Revoked and expired invitations may be sent again, since renewLink makes them pending with a
  // fresh expiry. An accepted one already has its account.
  if (!inv || inv->status == "accepted") return sendError(res, 404, "Invitation not found");
  std::string link = renewLink(core, *inv);
  sendJson(res, {{"invite_link", link}, {"invitation", invitationRecord(*inv)}});
}

// Answers a visitor who has no session, so the seller is taken from the invitation that the token
// finds.
void inviteInfo(Core& core, const httplib::Request& req, httplib::Response& res) {
  auto inv = core.accounts->invitationByTokenHash(sha256Hex(req.matches[1].str()));
  if (!inv) return sendError(res, 404, "Invitation not found or the link is invalid");
  // A seller's own document is filed under its id twice, as the owning seller and as the document
  // id.
  auto seller = core.store->get("sellers", inv->sellerId, inv->sellerId);
  // Expiry is reported separately because these handlers do not write it into the status: an
  // invitation past its time still reads pending.
  sendJson(res, {{"status", inv->status},
                 {"expired", core.now() >= inv->expiresMs},
                 {"email", inv->email},
                 {"store_name", seller ? seller->value("store_name", "") : ""},
                 {"role", inv->role}});
}

// Checks run from the link's state, through the submitted fields, to the verified mailbox and the
// free address; the writes start after all of them pass. The account and its staff record get the
// same id, and the answer signs the new member in at once.
void acceptInvite(Core& core, const httplib::Request& req, httplib::Response& res) {
  auto inv = core.accounts->invitationByTokenHash(sha256Hex(req.matches[1].str()));
  if (!inv || inv->status == "revoked")
    return sendError(res, 404, "Invitation not found or the link is invalid");
  if (inv->status == "accepted")
    return sendError(res, 409, "This invitation has already been accepted");
  // The expiry moment itself counts as expired, matching the test in inviteInfo.
  if (core.now() >= inv->expiresMs)
    return sendError(res, 410,
                     "This invitation has expired. Ask the store owner to send a new one.");
  auto body = readJsonBody(req, res);
  if (!body) return;
  std::string first = trimmed(textField(*body, "first_name"));
  std::string last = trimmed(textField(*body, "last_name"));
  if (first.empty() || last.empty()) return sendError(res, 400, "First and last name are required");
  std::string password = textField(*body, "password");
  if (auto problem = passwordProblem(password, true)) return sendError(res, 400, *problem);
  // The invitee proves the mailbox first (the invitation screen's verification step).
  auto verified = core.accounts->verifiedAt(inv->email);
  // A verification from before the invitation does not count: verified at 5000 and invited at 6000
  // is refused, while 6000 or later passes. Resending leaves createdAt alone, so a verification
  // made after the first sending stays good.
  auto invitedAt = millisFromIso(inv->createdAt);
  if (!verified || (invitedAt && *verified < *invitedAt))
    return sendError(res, 400, "Verify your email address first", "email_not_verified");
  // invite checked this too, but the address may have gained an account in the days between.
  if (core.accounts->userByEmail(inv->email))
    return sendError(res, 409, "This person already has a Vendrix account", "email_taken");

  Accounts::User user{newRecordId(core.now()),
                      inv->email,
                      hashPassword(password, core.options.passwordIterations),
                      inv->sellerId,
                      "staff",
                      "",
                      true};
  core.accounts->createUser(user, core.nowIso());
  // Role and permissions come from the invitation and not from the body, so invitees cannot choose
  // their own. This must precede sessionAnswer, which reads the record back, and authenticate
  // refuses staff without one.
  core.save("staff", inv->sellerId,
            {{"_id", user.id},
             {"email", inv->email},
             {"first_name", first},
             {"last_name", last},
             {"role", inv->role},
             {"permissions", inv->permissions},
             {"status", "active"},
             {"last_login_at", core.nowIso()}});
  // From now on this link gets 409 from acceptInvite, and a resend gets 404.
  inv->status = "accepted";
  core.accounts->saveInvitation(*inv);
  sendJson(res, sessionAnswer(core, user), 201);
}

} // namespace

void registerStaffRoutes(httplib::Server& server, Core& core) {
  using namespace std::placeholders;
  // std::bind copies its arguments, so std::ref is needed to make the handlers share the one Core.
  // They hold it by reference, which means it must outlive the server.
  auto bound = [&core](auto fn) { return authed(core, std::bind(fn, std::ref(core), _1, _2, _3)); };
  const std::string id = kIdPattern;
  server.Get(api("/staff"), bound(listStaff));
  server.Post(api("/staff/invite"), bound(invite));
  // Registered ahead of the id pattern because httplib tries handlers in order of registration, so
  // "me" cannot be taken for a member id.
  server.Put(api("/staff/me"), bound(updateMyProfile));
  server.Put(api("/staff/" + id), bound(updateMember));
  server.Delete(api("/staff/" + id), bound(revokeMember));
  server.Delete(api("/staff/invitations/" + id), bound(revokeInvitation));
  server.Post(api("/staff/invitations/" + id + "/resend"), bound(resendInvitation));

  // The group becomes matches[1] in the handlers. Upper-case hex or other lengths do not match, so
  // such a path never reaches them.
  const std::string token = "([0-9a-f]{16,128})";
  // These two routes use locked instead of authed, because an invitee has no account yet and there
  // is no Principal to pass.
  server.Get(api("/invites/" + token),
             locked(core, [&core](const auto& req, auto& res) { inviteInfo(core, req, res); }));
  server.Post(api("/invites/" + token + "/accept"),
              locked(core, [&core](const auto& req, auto& res) { acceptInvite(core, req, res); }));
}

} // namespace vx::sandbox
