/*
 * Declares the requests for signing up, signing in, recovering a password and managing the login
 * phone, each as a task ending in the backend's answer or an Error. The functions keep nothing
 * between calls, so the caller carries a challenge id from one step to the next.
 */
#pragma once

#include "ui/core/api/api_response.h"
#include "ui/runtime/task.h"

#include <string>
#include <string_view>
#include <vector>

namespace vx::api {

// A new business owner's sign-up.
struct Registration {
  // Keeps the type from being an aggregate, so fields are assigned by name and not from a braced
  // list.
  Registration() {}
  std::string firstName;
  std::string lastName;
  std::string email;
  std::string password;
  std::string storeName;
  std::string country;
  std::string category;
  std::vector<std::string> salesChannels;
  std::string experienceLevel;
};

// Sign-in and account security. The "/auth/..." operations still go out in offline mode.
namespace authAPI {
ui::Task<Response> register_(const Registration& registration); // 409: email registered
ui::Task<Response> login(std::string_view email, std::string_view password);
ui::Task<Response> sendLoginCode(std::string_view challengeId, std::string_view channel);
ui::Task<Response> verifyLoginCode(std::string_view challengeId, std::string_view code);
ui::Task<Response> forgotPassword(std::string_view email);
ui::Task<Response> resetPassword(std::string_view email, std::string_view code,
                                 std::string_view newPassword);
ui::Task<Response> sendVerificationCode(std::string_view email);
ui::Task<Response> verifyEmail(std::string_view email, std::string_view code);
// Both parameters are plain text, so swapped arguments would still compile; the current password
// goes first.
ui::Task<Response> changePassword(std::string_view currentPassword, std::string_view newPassword);
ui::Task<Response> loginPhoneStatus();
ui::Task<Response> sendPhoneCode(std::string_view phone, std::string_view currentPassword);
ui::Task<Response> verifyPhoneCode(std::string_view challengeId, std::string_view code);
ui::Task<Response> removeLoginPhone(std::string_view currentPassword);
} // namespace authAPI

} // namespace vx::api
