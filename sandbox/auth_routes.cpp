// Sign-in with one-time codes, registration, e-mail verification, password reset and the
// business profile. Codes are "delivered" by writing them to the sandbox log.
#include "sandbox/core.h"
#include "sandbox/crypto.h"
#include "sandbox/http_util.h"
#include "sandbox/ids.h"
#include "sandbox/routes.h"
#include "sandbox/session.h"

#include <fmt/format.h>

namespace vx::sandbox {
namespace {

// Shared by sign-in codes and e-mailed codes. Both checks compare with >= before looking at the
// code, so counts 0 to 4 still get a comparison, the fifth wrong code raises the count to 5, and
// the next request is refused even with the right digits.
constexpr int kMaxCodeAttempts = 5;

std::string maskEmail(const std::string& email) {
  std::size_t at = email.find('@');
  if (at == std::string::npos || at == 0) return "***";
  return email.substr(0, 1) + "***" + email.substr(at);
}

// "+254712345678" → "+254 7** *** 678"
std::string maskPhone(const std::string& phone) {
  std::string digits;
  for (char c : phone) {
    if (c >= '0' && c <= '9') digits += c;
  }
  // This check also keeps the substr below in range, as it needs at least three digits.
  if (digits.size() < 7) return "***";
  std::string last = digits.substr(digits.size() - 3);
  // Only the full form, 254 plus nine more digits, shows its prefix and the digit after it. Other
  // numbers reveal just their last three digits.
  if (digits.rfind("254", 0) == 0 && digits.size() == 12)
    return "+254 " + digits.substr(3, 1) + "** *** " + last;
  return "*** *** " + last;
}

// The scope is hashed with the code so that equal digits give different digests for different
// challenges, addresses or purposes. Saving and checking must build the scope in the same way, or
// no code will ever match.
std::string codeDigest(const std::string& scope, const std::string& code) {
  return sha256Hex(scope + ":" + code);
}

// E-mail is the one destination that is always listed. WhatsApp joins it only when a phone number
// is stored, the same condition sendLoginCode applies before accepting that channel.
json destinationsOf(const Accounts::User& user) {
  json out = json::array({{{"channel", "email"}, {"masked", maskEmail(user.email)}}});
  if (!user.phone.empty())
    out.push_back({{"channel", "whatsapp"}, {"masked", maskPhone(user.phone)}});
  return out;
}

// Rounds up to whole seconds, so 1 ms left gives 1 and 1001 ms gives 2. Plain division would give
// 0 for the last part of a second and tell the client to retry too soon.
int secondsLeft(std::int64_t fromMs, std::int64_t untilMs) {
  return static_cast<int>((untilMs - fromMs + 999) / 1000);
}

// First step of sign-in. A correct password yields no session, only a stored challenge whose id
// the client must pass to sendLoginCode and then to verifyLoginCode.
void login(Core& core, const httplib::Request& req, httplib::Response& res) {
  auto body = readJsonBody(req, res);
  if (!body) return;
  std::string email = lowerCase(trimmed(textField(*body, "email")));
  std::string password = textField(*body, "password");
  auto user = core.accounts->userByEmail(email);
  // Unknown address, inactive account and wrong password share one answer, so the reply does not
  // tell which it was. The missing user must be tested first because the other two conditions
  // dereference it.
  if (!user || !user->active || !verifyPassword(password, user->passwordHash)) {
    sendError(res, 401, "Invalid email or password", "invalid_credentials");
    return;
  }
  Accounts::Challenge challenge;
  challenge.id = randomHex(16);
  challenge.userId = user->id;
  challenge.expiresMs = core.now() + core.options.challengeLifetimeMs;
  core.accounts->saveChallenge(challenge);
  sendJson(res, {{"challenge_id", challenge.id},
                 {"expires_at", isoFromMillis(challenge.expiresMs)},
                 {"destinations", destinationsOf(*user)}});
}

// The challenge a code request or check names, answered with an error when it cannot be used.
std::optional<Accounts::Challenge> usableChallenge(Core& core, const json& body,
                                                   httplib::Response& res) {
  // A missing challenge_id takes the same path as an unknown one, provided no challenge is stored
  // under the text that textField returns for it.
  auto challenge = core.accounts->challenge(textField(body, "challenge_id"));
  if (!challenge) {
    sendError(res, 404, "This login attempt was not found. Sign in again.", "challenge_not_found");
    return std::nullopt;
  }
  if (challenge->used) {
    sendError(res, 400, "This login code has already been used. Sign in again.", "code_used");
    return std::nullopt;
  }
  // The end is exclusive: at exactly expiresMs the attempt is already over. Both later steps pass
  // through here, so neither can go on with a login that is too old.
  if (core.now() >= challenge->expiresMs) {
    sendError(res, 400, "This login attempt has expired. Go back and enter your password again.",
              "challenge_expired");
    return std::nullopt;
  }
  return challenge;
}

// Second step of sign-in, which may be repeated on the same challenge. Each accepted request
// stores a new digest over the previous one, so an earlier code stops matching.
void sendLoginCode(Core& core, const httplib::Request& req, httplib::Response& res) {
  auto body = readJsonBody(req, res);
  if (!body) return;
  auto challenge = usableChallenge(core, *body, res);
  if (!challenge) return;
  auto user = core.accounts->userById(challenge->userId);
  if (!user) {
    sendError(res, 404, "This login attempt was not found. Sign in again.", "challenge_not_found");
    return;
  }
  std::string channel = textField(*body, "channel");
  if (channel.empty()) channel = "email";
  // WhatsApp passes only with a stored number. Any other channel name is refused here, which lets
  // the code below treat everything that is not "email" as WhatsApp.
  if (channel != "email" && !(channel == "whatsapp" && !user->phone.empty())) {
    sendError(res, 400, "That delivery method is not available for this account",
              "channel_unavailable");
    return;
  }
  std::int64_t now = core.now();
  // The LL suffix makes the multiplication 64-bit. With a wait of 30 seconds, a code sent at 5000
  // ms can be requested again from 35000 ms on.
  std::int64_t resendAt = challenge->sentMs + core.options.resendAfterSeconds * 1000LL;
  // A sentMs of 0 means that no code has been sent for this challenge, so the first request never
  // has to wait.
  if (challenge->sentMs > 0 && now < resendAt) {
    res.set_header("Retry-After", std::to_string(secondsLeft(now, resendAt)));
    sendError(res, 429, "Please wait before requesting another code", "resend_too_soon");
    return;
  }
  std::string code = randomDigits(6);
  challenge->channel = channel;
  challenge->codeHash = codeDigest(challenge->id, code);
  // The code's lifetime starts at sending, but the challenge's own expiresMs is left alone. Asking
  // for a new code therefore does not lengthen the sign-in attempt as a whole.
  challenge->codeExpiresMs = now + core.options.challengeLifetimeMs;
  challenge->sentMs = now;
  challenge->attempts = 0;
  // Saved before delivery, so a code that has been handed out already has its digest in the store.
  // The plain code itself is not stored in the challenge.
  core.accounts->saveChallenge(*challenge);
  std::string masked = channel == "email" ? maskEmail(user->email) : maskPhone(user->phone);
  // The code is filed under the e-mail address whichever channel was chosen; the channel and
  // masked destination only go into the note that follows.
  core.deliverCode(user->email, code, "Sign-in code",
                   " (sent by " + channel + " to " + masked + ")");
  sendJson(res, {{"channel", channel},
                 {"masked", masked},
                 {"resend_after_seconds", core.options.resendAfterSeconds}});
}

// Last step of sign-in: turns a challenge and its code into a session. The checks run from the
// state of the challenge to the code itself, and only a failed comparison counts as an attempt.
void verifyLoginCode(Core& core, const httplib::Request& req, httplib::Response& res) {
  auto body = readJsonBody(req, res);
  if (!body) return;
  auto challenge = usableChallenge(core, *body, res);
  if (!challenge) return;
  // login saves the challenge without a digest, so an empty one means sendLoginCode has not yet
  // succeeded for it.
  if (challenge->codeHash.empty()) {
    sendError(res, 400, "Send a code first", "code_not_sent");
    return;
  }
  if (core.now() >= challenge->codeExpiresMs) {
    sendError(res, 400, "This code has expired. Request a new one.", "code_expired");
    return;
  }
  if (challenge->attempts >= kMaxCodeAttempts) {
    sendError(res, 429, "Too many wrong codes. Sign in again.", "too_many_attempts");
    return;
  }
  // The digest of the entered code is compared, since the plain code was never kept. Surrounding
  // spaces are trimmed first, so a code pasted with a blank still matches.
  if (!constantTimeEquals(codeDigest(challenge->id, trimmed(textField(*body, "code"))),
                          challenge->codeHash)) {
    ++challenge->attempts;
    // The challenge here is a copy read from the store, so the raised count would be lost without
    // this save and the limit would never be reached.
    core.accounts->saveChallenge(*challenge);
    sendError(res, 400, "Invalid verification code", "invalid_code");
    return;
  }
  // Marked as used before the session is built, so repeating the request gets "code_used". This
  // also spends the challenge when the account turns out to be inactive below.
  challenge->used = true;
  core.accounts->saveChallenge(*challenge);
  auto user = core.accounts->userById(challenge->userId);
  // The account may have been switched off between the password step and this one, so it is looked
  // up again.
  if (!user || !user->active) {
    sendError(res, 401, "This account is no longer active", "account_inactive");
    return;
  }
  if (user->kind == "staff") {
    // A staff record has the same id as its sign-in account and is stored under the seller it
    // belongs to. If there is none, sign-in goes on without the time stamp.
    if (auto staff = core.store->get("staff", user->sellerId, user->id)) {
      (*staff)["last_login_at"] = core.nowIso();
      core.save("staff", user->sellerId, *staff);
    }
  }
  sendJson(res, sessionAnswer(core, *user));
}

// Builds the seller document from a fixed list of fields, so other keys in the request body are
// dropped. The caller must already have checked and normalised the e-mail address. An empty
// country becomes "Kenya", while the currency is "KES" for every country.
json newSeller(Core& core, const std::string& id, const json& body, const std::string& email) {
  std::string country = trimmed(textField(body, "country"));
  return {{"_id", id},
          {"email", email},
          {"first_name", trimmed(textField(body, "first_name"))},
          {"last_name", trimmed(textField(body, "last_name"))},
          {"store_name", trimmed(textField(body, "store_name"))},
          {"country", country.empty() ? "Kenya" : country},
          {"category", textField(body, "category")},
          {"sales_channels", body.value("sales_channels", json::array())},
          {"experience_level", textField(body, "experience_level")},
          {"currency", "KES"},
          {"phone", ""},
          {"pass_fees_to_buyer", true},
          {"split_payments", false},
          {"transaction_fee_rates", {{"card", 0.029}, {"mpesa", 0.015}}},
          {"preferences", json::object()},
          {"created_at", core.nowIso()}};
}

// Creates three things under one new id: the seller document, the owner's account and a first
// location. All checks come before the first write, so a refused form leaves nothing behind.
void registerSeller(Core& core, const httplib::Request& req, httplib::Response& res) {
  auto body = readJsonBody(req, res);
  if (!body) return;
  // Trimmed and lower-cased like in the other handlers, so that the same address typed with
  // capitals finds the same account and counts as taken.
  std::string email = lowerCase(trimmed(textField(*body, "email")));
  if (!looksLikeEmail(email)) return sendError(res, 400, "Enter a valid email address");
  if (trimmed(textField(*body, "first_name")).empty())
    return sendError(res, 400, "First name is required");
  if (trimmed(textField(*body, "store_name")).size() < 2)
    return sendError(res, 400, "Store name is required");
  if (auto problem = passwordProblem(textField(*body, "password"), false))
    return sendError(res, 400, *problem);
  if (core.accounts->userByEmail(email))
    return sendError(res, 409, "This email is already registered", "email_taken");

  // This id serves as both the seller id and the owner's user id. Staff accounts differ, having
  // their own id beside the sellerId.
  std::string id = newRecordId(core.now());
  json seller = core.save("sellers", id, newSeller(core, id, *body, email));
  // The values follow the member order of User: id, email, passwordHash, sellerId, kind, phone,
  // active. The phone stays empty, so a new owner can receive sign-in codes by e-mail only.
  Accounts::User user{
      id,  email,   hashPassword(textField(*body, "password"), core.options.passwordIterations),
      id,  "owner", "",
      true};
  core.accounts->createUser(user, core.nowIso());
  core.save("locations", id,
            {{"_id", newRecordId(core.now())},
             {"name", "Main shop"},
             {"address", ""},
             {"city", ""},
             {"country", seller["country"]},
             {"default", true},
             {"active", true},
             {"latitude", 0},
             {"longitude", 0}});
  core.log("[sandbox] Registered " + email + " for " + seller.value("store_name", ""));
  sendJson(res, sessionAnswer(core, user), 201);
}

// Sends a fresh code for e-mail verification or password reset.
void mailCode(Core& core, const std::string& email, const std::string& purpose,
              const std::string& what) {
  std::string code = randomDigits(6);
  std::int64_t now = core.now();
  core.accounts->saveEmailCode({email, purpose, codeDigest(purpose + ":" + email, code),
                                now + core.options.challengeLifetimeMs, now, 0});
  core.deliverCode(email, code, what);
}

// Checks and uses up an e-mailed code; answers the error itself when it fails.
bool takeEmailCode(Core& core, const std::string& email, const std::string& purpose,
                   const std::string& code, httplib::Response& res) {
  auto stored = core.accounts->emailCode(email, purpose);
  // No stored code and an expired code get the same answer, so a code that was already used also
  // reads as expired.
  if (!stored || core.now() >= stored->expiresMs) {
    sendError(res, 400, "This code has expired. Request a new one.", "code_expired");
    return false;
  }
  if (stored->attempts >= kMaxCodeAttempts) {
    sendError(res, 429, "Too many wrong codes. Request a new one.", "too_many_attempts");
    return false;
  }
  if (!constantTimeEquals(codeDigest(purpose + ":" + email, trimmed(code)), stored->codeHash)) {
    ++stored->attempts;
    core.accounts->saveEmailCode(*stored);
    sendError(res, 400, "Invalid verification code", "invalid_code");
    return false;
  }
  // Removing the record is what makes the code single-use. Callers should finish their other
  // checks first, because a code taken here cannot be offered again.
  core.accounts->removeEmailCode(email, purpose);
  return true;
}

void sendVerificationCode(Core& core, const httplib::Request& req, httplib::Response& res) {
  auto body = readJsonBody(req, res);
  if (!body) return;
  std::string email = lowerCase(trimmed(textField(*body, "email")));
  if (!looksLikeEmail(email)) return sendError(res, 400, "Enter a valid email address");
  auto previous = core.accounts->emailCode(email, "verify");
  // The wait is measured from the stored code. Once a code has been used its record is gone, so
  // the next request goes through at once.
  std::int64_t resendAt =
      previous ? previous->sentMs + core.options.resendAfterSeconds * 1000LL : 0;
  if (previous && core.now() < resendAt) {
    res.set_header("Retry-After", std::to_string(secondsLeft(core.now(), resendAt)));
    return sendError(res, 429, "Please wait before requesting another code", "resend_too_soon");
  }
  mailCode(core, email, "verify", "E-mail verification code");
  sendJson(res, {{"message", "Verification code sent"},
                 {"resend_after_seconds", core.options.resendAfterSeconds}});
}

void verifyEmail(Core& core, const httplib::Request& req, httplib::Response& res) {
  auto body = readJsonBody(req, res);
  if (!body) return;
  std::string email = lowerCase(trimmed(textField(*body, "email")));
  // On failure takeEmailCode has already written the error answer, so nothing more may be sent
  // here.
  if (!takeEmailCode(core, email, "verify", textField(*body, "code"), res)) return;
  core.accounts->markVerified(email, core.now());
  sendJson(res, {{"verified", true}, {"email", email}});
}

void forgotPassword(Core& core, const httplib::Request& req, httplib::Response& res) {
  auto body = readJsonBody(req, res);
  if (!body) return;
  std::string email = lowerCase(trimmed(textField(*body, "email")));
  if (!looksLikeEmail(email)) return sendError(res, 400, "Enter a valid email address");
  // The answer is the same whether or not the address has an account.
  if (auto user = core.accounts->userByEmail(email); user && user->active)
    mailCode(core, email, "reset", "Password reset code");
  sendJson(res, {{"message", "If that address has an account, a reset code is on its way"}});
}

void resetPassword(Core& core, const httplib::Request& req, httplib::Response& res) {
  auto body = readJsonBody(req, res);
  if (!body) return;
  std::string email = lowerCase(trimmed(textField(*body, "email")));
  std::string password = textField(*body, "new_password");
  // Checked before the code is taken, so a rejected new password does not use up the code and the
  // user can try again with it.
  if (auto problem = passwordProblem(password, false)) return sendError(res, 400, *problem);
  // An unknown address is answered like an expired code, in keeping with forgotPassword, which
  // does not tell whether an account exists.
  auto user = core.accounts->userByEmail(email);
  if (!user)
    return sendError(res, 400, "This code has expired. Request a new one.", "code_expired");
  if (!takeEmailCode(core, email, "reset", textField(*body, "code"), res)) return;
  core.accounts->setPassword(user->id, hashPassword(password, core.options.passwordIterations));
  sendJson(res, {{"message", "Your password has been reset"}});
}

// Asks for the current password as well as a valid session. An account that no longer exists gets
// the same answer as a wrong password.
void changePassword(Core& core, const httplib::Request& req, httplib::Response& res,
                    const Principal& who) {
  auto body = readJsonBody(req, res);
  if (!body) return;
  auto user = core.accounts->userById(who.userId);
  if (!user || !verifyPassword(textField(*body, "current_password"), user->passwordHash))
    return sendError(res, 400, "Your current password is not correct", "wrong_password");
  std::string password = textField(*body, "new_password");
  if (auto problem = passwordProblem(password, false)) return sendError(res, 400, *problem);
  core.accounts->setPassword(user->id, hashPassword(password, core.options.passwordIterations));
  sendJson(res, {{"message", "Password changed"}});
}

void getProfile(Core& core, const httplib::Request&, httplib::Response& res, const Principal& who) {
  // A seller document is filed under its own id, hence the same value as both owner and record id.
  // Staff carry their employer's sellerId and so read the same document.
  auto seller = core.store->get("sellers", who.sellerId, who.sellerId);
  if (!seller) return sendError(res, 404, "Business not found");
  sendJson(res, *seller);
}

void updateProfile(Core& core, const httplib::Request& req, httplib::Response& res,
                   const Principal& who) {
  if (!who.can("manage_settings"))
    return sendError(res, 403, "You do not have permission to change store settings");
  auto body = readJsonBody(req, res);
  if (!body) return;
  auto seller = core.store->get("sellers", who.sellerId, who.sellerId);
  if (!seller) return sendError(res, 404, "Business not found");
  // Merges by top-level key: keys not sent keep their value, while a sent one is replaced whole.
  // Sending preferences with one entry therefore drops the other entries.
  for (auto& [key, value] : body->items()) {
    // The id, the sign-in address and the bookkeeping stamps are not the caller's to change.
    if (key == "_id" || key == "email" || key == "created_at" || key == "updated_at") continue;
    (*seller)[key] = value;
  }
  // Tested after the merge but before saving. The changes so far are only in the local copy, so a
  // blank name leaves the stored document as it was.
  if (seller->contains("store_name") && trimmed(textField(*seller, "store_name")).empty())
    return sendError(res, 400, "Store name is required");
  sendJson(res, core.save("sellers", who.sellerId, *seller));
}

} // namespace

// Routes used before a session exists are wrapped by locked; the three that need a signed-in
// caller go through authed, which passes the Principal as third argument. The handlers keep a
// reference to core, so it must outlive the server.
void registerAuthRoutes(httplib::Server& server, Core& core) {
  auto post = [&](const char* path,
                  void (*fn)(Core&, const httplib::Request&, httplib::Response&)) {
    server.Post(api(path),
                locked(core, [&core, fn](const auto& req, auto& res) { fn(core, req, res); }));
  };
  post("/auth/login", login);
  post("/auth/send-login-code", sendLoginCode);
  post("/auth/verify-login-code", verifyLoginCode);
  post("/auth/register", registerSeller);
  post("/auth/send-verification-code", sendVerificationCode);
  post("/auth/verify-email", verifyEmail);
  post("/auth/forgot-password", forgotPassword);
  post("/auth/reset-password", resetPassword);

  using namespace std::placeholders;
  // std::bind copies its arguments, so std::ref is needed to have the handler work on the shared
  // Core.
  server.Post(api("/me/change-password"),
              authed(core, std::bind(changePassword, std::ref(core), _1, _2, _3)));
  server.Get(api("/sellers/me"), authed(core, std::bind(getProfile, std::ref(core), _1, _2, _3)));
  server.Put(api("/sellers/me"),
             authed(core, std::bind(updateProfile, std::ref(core), _1, _2, _3)));
}

} // namespace vx::sandbox
