/*
 * Builds the requests for staff members and their invitations and returns the client's task
 * unread. Members and invitations have separate paths, so revoke() and revokeInvitation() take ids
 * of different things. The two calls that work with an invitation token use "/invites" instead of
 * "/staff".
 */
#include "ui/core/api/staff_api.h"

#include "ui/core/api/operation_support.h"
#include "ui/runtime/record_text.h"

#include <cctype>

namespace vx::api::staffAPI {

using namespace detail;
using ui::Task;

std::string normalisedEmail(std::string_view email) {
  return lowered(trimmed(email));
}

Task<Response> list() {
  return api().get("/staff");
}
// Only the address is normalised; role and permissions go out as given.
Task<Response> invite(std::string_view email, std::string_view role, const Json& permissions) {
  return api().post(
      "/staff/invite",
      json{{"email", normalisedEmail(email)}, {"role", role}, {"permissions", permissions}});
}
Task<Response> update(std::string_view id, std::string_view role, const Json& permissions) {
  // Both values are sent each time, so the caller supplies both even to change one.
  return api().put(fillPath("/staff/{}", {id}), json{{"role", role}, {"permissions", permissions}});
}
Task<Response> updateMyProfile(const Json& record) {
  return api().put("/staff/me", record);
}
Task<Response> revoke(std::string_view id) {
  return api().delete_(fillPath("/staff/{}", {id}));
}
Task<Response> revokeInvitation(std::string_view id) {
  return api().delete_(fillPath("/staff/invitations/{}", {id}));
}
Task<Response> resendInvitation(std::string_view id) {
  return api().post(fillPath("/staff/invitations/{}/resend", {id}));
}
Task<Response> getInviteInfo(std::string_view token) {
  // {token} is literal in the log path; the token itself is only in the request path.
  return api().get(fillPath("/invites/{}", {token}),
                   RequestOptions().withLogPath("/invites/{token}"));
}
Task<Response> acceptInvite(std::string_view token, std::string_view firstName,
                            std::string_view lastName, std::string_view password) {
  return api().post(
      fillPath("/invites/{}/accept", {token}),
      json{{"first_name", firstName}, {"last_name", lastName}, {"password", password}},
      RequestOptions().withLogPath("/invites/{token}/accept"));
}

} // namespace vx::api::staffAPI
