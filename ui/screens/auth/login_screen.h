#pragma once

#include "ui/core/session/login_challenge.h"
#include "ui/runtime/scope.h"
#include "ui/runtime/screen.h"
#include "ui/screens/auth/code_boxes.h"
#include "ui/screens/auth/resend_countdown.h"

#include <optional>
#include <string>

namespace vx::screens::auth {

// "(auth)/login": e-mail, then password (which opens a login challenge), then a one-time code
// sent by the channel the person picks.
//
// Every new attempt, every step back and leaving the screen cancel `attempt_`: an answer that
// arrives for an older attempt never resumes its task, so it is dropped. A send and a
// verification never run at the same time.
class LoginScreen final : public ui::Screen {
public:
  LoginScreen();
  html::Node render() override;
  bool onBack() override;
  void retire() override;

private:
  enum class Step { Email, Password, Code };

  html::Node renderEmail();
  html::Node renderPassword();
  html::Node renderCode();
  html::Node renderChannels();

  void continueWithEmail();
  void signIn();
  void sendCode();
  void verify();
  void chooseChannel(const std::string& channel);
  void goBack();
  void newAttempt();

  ui::Task<void> signInTask(std::string email, std::string password);
  ui::Task<void> sendCodeTask(std::string challengeId, std::string channel);
  ui::Task<void> verifyTask(std::string challengeId, std::string code);

  Step step_ = Step::Email;
  std::string email_;
  std::string password_;
  std::string emailError_;
  std::string passwordError_;
  std::string banner_;

  std::optional<session::LoginChallenge> challenge_;
  std::string channel_ = "email";
  bool codeSent_ = false;
  std::string sentChannel_;
  std::string sentMasked_;
  CodeBoxes code_;
  ResendCountdown resend_;

  bool signingIn_ = false;
  bool sending_ = false;
  bool verifying_ = false;
  ui::Scope attempt_;
};

} // namespace vx::screens::auth
