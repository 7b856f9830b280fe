#pragma once

#include "ui/runtime/scope.h"
#include "ui/runtime/screen.h"
#include "ui/screens/auth/code_boxes.h"
#include "ui/screens/auth/resend_countdown.h"

#include <optional>
#include <set>
#include <string>

namespace vx::screens::auth {

// "(auth)/register": a new business in eight steps — e-mail, its verification code, the owner's
// name, category, sales channels, experience, store name and country, then the password (and an
// optional M-Pesa number for payouts), after which the account is created and signed in.
class RegisterScreen final : public ui::Screen {
public:
  static constexpr int kSteps = 8;

  html::Node render() override;
  bool onBack() override;
  void retire() override;

private:
  html::Node renderStep();
  html::Node renderEmail();
  html::Node renderVerify();
  html::Node renderName();
  html::Node renderCategory();
  html::Node renderChannels();
  html::Node renderExperience();
  html::Node renderStore();
  html::Node renderSecurity();

  void goBack();
  void next();
  void sendCode();
  void verifyCode();
  void createAccount();
  // Every field's check again; the first problem, or nothing.
  std::optional<std::string> firstProblem();

  ui::Task<void> sendCodeTask(std::string email, bool moveOn);
  ui::Task<void> verifyTask(std::string email, std::string code);
  ui::Task<void> createTask();

  int step_ = 0;
  std::string banner_;
  bool busy_ = false;

  std::string email_, emailError_;
  std::string codeSentTo_; // the address the running countdown is for
  CodeBoxes code_;
  ResendCountdown resend_;
  std::string firstName_, lastName_, firstNameError_, lastNameError_;
  std::string category_;
  std::set<std::string> channels_;
  std::string experience_;
  std::string storeName_, storeNameError_;
  std::string country_ = "Kenya"; // where nearly every business registering is
  std::string countryQuery_, countryError_;
  std::string password_, confirm_, mpesa_;
  std::string passwordError_, confirmError_, mpesaError_;

  // Cancelled at every step back and when the screen closes: a late answer is dropped.
  ui::Scope stepScope_;
};

} // namespace vx::screens::auth
