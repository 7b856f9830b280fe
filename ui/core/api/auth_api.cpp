/*
 * Turns each sign-in and account-security operation into one request on the shared requester, with
 * the arguments as JSON fields. Flows that name the account by email or challenge id go under
 * "/auth", changes to the current account under "/me". The functions are not coroutines: the JSON
 * is built during the call and copies the texts, so the string_view arguments are read before the
 * task is returned.
 */
#include "ui/core/api/auth_api.h"

#include "ui/core/api/operation_support.h"

namespace vx::api::authAPI {

using detail::json;
using ui::Task;

// The trailing underscore is there because `register` is a C++ keyword. Every field is sent, even
// an empty one, and the sales channels become a JSON array.
Task<Response> register_(const Registration& r) {
  json body = {{"first_name", r.firstName},
               {"last_name", r.lastName},
               {"email", r.email},
               {"password", r.password},
               {"store_name", r.storeName},
               {"country", r.country},
               {"category", r.category},
               {"sales_channels", r.salesChannels},
               {"experience_level", r.experienceLevel}};
  return api().post("/auth/register", body);
}

Task<Response> login(std::string_view email, std::string_view password) {
  return api().post("/auth/login", json{{"email", email}, {"password", password}});
}

Task<Response> sendLoginCode(std::string_view challengeId, std::string_view channel) {
  return api().post("/auth/send-login-code",
                    json{{"challenge_id", challengeId}, {"channel", channel}});
}

Task<Response> verifyLoginCode(std::string_view challengeId, std::string_view code) {
  return api().post("/auth/verify-login-code", json{{"challenge_id", challengeId}, {"code", code}});
}

Task<Response> forgotPassword(std::string_view email) {
  return api().post("/auth/forgot-password", json{{"email", email}});
}

// The account is named by its email, and the code stands in for the old password.
Task<Response> resetPassword(std::string_view email, std::string_view code,
                             std::string_view newPassword) {
  return api().post("/auth/reset-password",
                    json{{"email", email}, {"code", code}, {"new_password", newPassword}});
}

Task<Response> sendVerificationCode(std::string_view email) {
  return api().post("/auth/send-verification-code", json{{"email", email}});
}

Task<Response> verifyEmail(std::string_view email, std::string_view code) {
  return api().post("/auth/verify-email", json{{"email", email}, {"code", code}});
}

// The body names no account, only the two passwords.
Task<Response> changePassword(std::string_view currentPassword, std::string_view newPassword) {
  return api().post("/me/change-password",
                    json{{"current_password", currentPassword}, {"new_password", newPassword}});
}

Task<Response> loginPhoneStatus() {
  return api().get("/me/login-phone");
}

Task<Response> sendPhoneCode(std::string_view phone, std::string_view currentPassword) {
  return api().post("/me/login-phone/send-code",
                    json{{"phone", phone}, {"current_password", currentPassword}});
}

// Needs a challenge id although sendPhoneCode takes none, so the caller must have obtained one
// before this step.
Task<Response> verifyPhoneCode(std::string_view challengeId, std::string_view code) {
  return api().post("/me/login-phone/verify", json{{"challenge_id", challengeId}, {"code", code}});
}

Task<Response> removeLoginPhone(std::string_view currentPassword) {
  return api().post("/me/login-phone/remove", json{{"current_password", currentPassword}});
}

} // namespace vx::api::authAPI
