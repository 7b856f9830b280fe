#pragma once

#include "ui/runtime/scope.h"
#include "ui/runtime/screen.h"
#include "ui/screens/auth/code_boxes.h"
#include "ui/screens/auth/resend_countdown.h"

#include <nlohmann/json.hpp>
#include <string>

namespace vx::screens::invite {

// "invite/[token]" ("Join Store"): a staff member accepts the owner's invitation — proves the
// invited mailbox with a code, names themselves and chooses a password, and is signed in.
// Reachable signed in or not.
class InviteScreen final : public ui::Screen {
public:
  explicit InviteScreen(std::string token) : token_(std::move(token)) {}

  html::Node render() override;
  void onShow() override;
  bool onBack() override;
  void retire() override;

private:
  enum class Phase { Loading, Unavailable, Steps, Done };

  html::Node renderUnavailable();
  html::Node renderIntro();
  html::Node renderVerify();
  html::Node renderAccount();

  void goBack();
  void sendCode();
  void verifyCode();
  void join();

  ui::Task<void> load();
  ui::Task<void> sendCodeTask(bool moveOn);
  ui::Task<void> verifyTask(std::string code);
  ui::Task<void> joinTask(std::string firstName, std::string lastName, std::string password);

  std::string token_;
  Phase phase_ = Phase::Loading;
  bool loadStarted_ = false;
  std::string unavailableTitle_, unavailableText_;
  std::string email_, storeName_, role_;

  int step_ = 0;
  std::string banner_;
  bool busy_ = false;
  auth::CodeBoxes code_;
  auth::ResendCountdown resend_;
  std::string firstName_, lastName_, password_, confirm_;
  // Cancelled at every step back and when the screen closes: a late answer is dropped.
  ui::Scope stepScope_;
};

} // namespace vx::screens::invite
