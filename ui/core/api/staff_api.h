#pragma once

#include "ui/core/api/api_response.h"
#include "ui/runtime/task.h"

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace vx::api {

// Staff members, their invitations, and accepting an invitation (a public page).
namespace staffAPI {
using Json = nlohmann::json;
ui::Task<Response> list(); // `staff` and `invitations`
// The e-mail address is sent trimmed and in lower case. Answer: `invite_link`.
ui::Task<Response> invite(std::string_view email, std::string_view role, const Json& permissions);
ui::Task<Response> update(std::string_view id, std::string_view role, const Json& permissions);
ui::Task<Response> updateMyProfile(const Json& record);
ui::Task<Response> revoke(std::string_view id);
ui::Task<Response> revokeInvitation(std::string_view id);
ui::Task<Response> resendInvitation(std::string_view id);
ui::Task<Response> getInviteInfo(std::string_view token);
ui::Task<Response> acceptInvite(std::string_view token, std::string_view firstName,
                                std::string_view lastName, std::string_view password);

// What invite() sends for an address: trimmed, ASCII letters in lower case.
std::string normalisedEmail(std::string_view email);
} // namespace staffAPI

} // namespace vx::api
