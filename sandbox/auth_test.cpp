/*
 * Exercises sign-in, tokens, registration, password reset and staff invitations through HTTP
 * requests to a sandbox. Every test builds its own Harness, so accounts, codes and clock changes
 * do not carry over to the next. One-time codes are read back from the sandbox by e-mail address,
 * and expiry is tested by advancing the harness clock instead of waiting. Within a test the order
 * matters, as later requests rely on the ids, codes and tokens gained earlier.
 */
#include "sandbox/crypto.h"
#include "sandbox/jwt.h"
#include "sandbox/sandbox_test_support.h"
#include "sandbox/time_text.h"

#include <gmock/gmock.h>

namespace vx::sandbox {
namespace {

using testing::bodyOf;
using testing::Harness;
using ::testing::HasSubstr;
using testing::json;

// Walks the full path for an owner: password, code request, code check, then a call with the new
// token. The spaces and capitals in the address prove that login normalises it before the lookup.
TEST(SignIn, ChallengeThenCodeFromTheSandboxGivesASession) {
  Harness h;
  auto login = h.post("/auth/login", {{"email", " Njeri@Kilimani-Corner.example "},
                                      {"password", testing::kDemoPassword}});
  // The result is empty when the request itself failed, so this must hold before the status is
  // read through it.
  ASSERT_TRUE(login);
  ASSERT_EQ(login->status, 200) << login->body;
  json challenge = bodyOf(login);
  ASSERT_TRUE(challenge["challenge_id"].is_string());
  EXPECT_GT(*millisFromIso(challenge["expires_at"].get<std::string>()), h.clock.now());
  EXPECT_EQ(challenge["destinations"],
            json::parse(R"([{"channel":"email","masked":"n***@kilimani-corner.example"},
                            {"channel":"whatsapp","masked":"+254 7** *** 678"}])"));

  std::string id = challenge["challenge_id"];
  auto sent = h.post("/auth/send-login-code", {{"challenge_id", id}, {"channel", "whatsapp"}});
  ASSERT_EQ(sent->status, 200) << sent->body;
  // Compares the whole answer, so an added or renamed field fails here too. The 30 seconds are the
  // wait that the next test steps over.
  EXPECT_EQ(bodyOf(sent), json({{"channel", "whatsapp"},
                                {"masked", "+254 7** *** 678"},
                                {"resend_after_seconds", 30}}));
  // The code is looked up by e-mail address even though it was sent by WhatsApp, because delivery
  // is always recorded under the address.
  auto code = h.sandbox.lastSignInCode(demo::kOwnerEmail);
  ASSERT_TRUE(code);
  EXPECT_THAT(*code, ::testing::MatchesRegex("[0-9]{6}"));
  EXPECT_TRUE(h.log.contains("Sign-in code for njeri@kilimani-corner.example: " + *code));

  auto verified = h.post("/auth/verify-login-code", {{"challenge_id", id}, {"code", *code}});
  ASSERT_EQ(verified->status, 200) << verified->body;
  json session = bodyOf(verified);
  EXPECT_EQ(session["seller"]["_id"], demo::sellerId());
  // The staff key appears only for staff sessions; the last test in the file checks the opposite
  // case.
  EXPECT_FALSE(session.contains("staff"));
  auto profile = h.get("/sellers/me", session["token"]);
  ASSERT_EQ(profile->status, 200);
  EXPECT_EQ(bodyOf(profile)["store_name"], "Kilimani Corner Store");

  // The code is single-use.
  auto again = h.post("/auth/verify-login-code", {{"challenge_id", id}, {"code", *code}});
  EXPECT_EQ(again->status, 400);
}

// Follows one challenge through its refusals in time order: no code yet, resend too soon, wrong
// code, then too late. The clock moves only where the test advances it.
TEST(SignIn, RefusesWrongPasswordsCodesAndLateOrEarlyRequests) {
  Harness h;
  // A wrong password and an unknown address must give the same status, so that the answer does not
  // reveal which accounts exist.
  EXPECT_EQ(h.post("/auth/login", {{"email", demo::kOwnerEmail}, {"password", "nope"}})->status,
            401);
  EXPECT_EQ(h.post("/auth/login", {{"email", "nobody@example.com"}, {"password", "x"}})->status,
            401);

  std::string id =
      bodyOf(h.post("/auth/login", {{"email", demo::kOwnerEmail},
                                    {"password", testing::kDemoPassword}}))["challenge_id"];
  EXPECT_EQ(h.post("/auth/verify-login-code", {{"challenge_id", id}, {"code", "123456"}})->status,
            400)
      << "no code sent yet";
  ASSERT_EQ(h.post("/auth/send-login-code", {{"challenge_id", id}})->status, 200);
  std::string code = *h.sandbox.lastSignInCode(demo::kOwnerEmail);
  EXPECT_EQ(h.post("/auth/send-login-code", {{"challenge_id", id}})->status, 429)
      << "resend inside the countdown";
  // The code is random, so a fixed wrong guess could now and then be right. Switching to "111111"
  // when the code is "000000" rules that out.
  std::string wrong = code == "000000" ? "111111" : "000000";
  auto bad = h.post("/auth/verify-login-code", {{"challenge_id", id}, {"code", wrong}});
  EXPECT_EQ(bad->status, 400);
  EXPECT_EQ(bodyOf(bad)["error"], "Invalid verification code");

  // Exactly the waiting time: the resend check refuses only while now is before the limit, so the
  // request is accepted at 30000 ms and not one later.
  h.clock.advance(30 * 1000);
  ASSERT_EQ(h.post("/auth/send-login-code", {{"challenge_id", id}})->status, 200);
  std::string fresh = *h.sandbox.lastSignInCode(demo::kOwnerEmail);
  // The code is now 10 minutes old and the challenge 10 minutes and 30 seconds. Both expiry
  // messages contain "expired", so the test does not depend on which check answers first.
  h.clock.advance(10 * 60 * 1000);
  auto late = h.post("/auth/verify-login-code", {{"challenge_id", id}, {"code", fresh}});
  EXPECT_EQ(late->status, 400);
  EXPECT_THAT(bodyOf(late)["error"].get<std::string>(), HasSubstr("expired"));
}

// After five failures even the right code must be refused, which shows that the limit is tested
// before the code is compared.
TEST(SignIn, FiveWrongCodesEndTheAttempt) {
  Harness h;
  std::string id =
      bodyOf(h.post("/auth/login", {{"email", demo::kOwnerEmail},
                                    {"password", testing::kDemoPassword}}))["challenge_id"];
  h.post("/auth/send-login-code", {{"challenge_id", id}});
  std::string code = *h.sandbox.lastSignInCode(demo::kOwnerEmail);
  std::string wrong = code == "000000" ? "111111" : "000000";
  // Each round raises the stored count by one, from 0 to 5, the value of kMaxCodeAttempts. If that
  // limit changes, this loop has to change with it.
  for (int i = 0; i < 5; ++i)
    h.post("/auth/verify-login-code", {{"challenge_id", id}, {"code", wrong}});
  EXPECT_EQ(h.post("/auth/verify-login-code", {{"challenge_id", id}, {"code", code}})->status, 429);
}

// Checks that a token is refused when its payload, its signing secret or its age is wrong, and
// that the untouched token still works in between, so the refusals are not caused by the route.
TEST(Tokens, OnlyAValidUnexpiredTokenOfThisSandboxIsAccepted) {
  Harness h;
  std::string token = h.signIn();
  ASSERT_FALSE(token.empty());
  // Cuts out the part between the first and the last dot, which holds the claims. For "aa.bbb.cc"
  // the dots are at 2 and 6, giving 6 - 2 - 1 = 3 characters.
  auto payload = json::parse(
      *base64UrlDecode(token.substr(token.find('.') + 1, token.rfind('.') - token.find('.') - 1)));
  EXPECT_EQ(payload["sub"], demo::sellerId());
  // The clock counts milliseconds and exp counts seconds. 30 days are 2592000000 ms, more than a
  // 32-bit int can hold, hence the LL.
  EXPECT_EQ(payload["exp"].get<std::int64_t>(), (h.clock.now() + 30LL * 24 * 3600 * 1000) / 1000);

  json forged = payload;
  forged["sid"] = "665000000000000000000002";
  // Puts the changed payload between the original header and signature. The signature no longer
  // fits the content, so the token must fail although each part is well formed.
  std::string tampered = token.substr(0, token.find('.') + 1) + base64UrlEncode(forged.dump()) +
                         token.substr(token.rfind('.'));
  struct Case {
    const char* name;
    std::string token;
  };
  const Case refused[] = {
      {"none", ""},
      {"garbage", "not-a-token"},
      {"payload changed", tampered},
      {"signed with another secret", signJwt(payload, "some-other-secret")},
  };
  for (const auto& c : refused) {
    // Adds the case name to a failure message, as the assertions are the same for all rows.
    SCOPED_TRACE(c.name);
    auto r = h.get("/sellers/me", c.token);
    EXPECT_EQ(r->status, 401);
    EXPECT_TRUE(bodyOf(r)["error"].is_string());
  }
  EXPECT_EQ(h.get("/sellers/me", token)->status, 200);
  // Advances by the full lifetime and no more, so this also fixes the edge: a token is refused
  // from the moment of exp on.
  h.clock.advance(30LL * 24 * 3600 * 1000);
  EXPECT_EQ(h.get("/sellers/me", token)->status, 401) << "expired";
  EXPECT_EQ(h.get("/sync/pull", token)->status, 401);
}

// Registers once, checks that the business starts with no products and one location, then tries
// the same address again.
TEST(Register, CreatesAnEmptyBusinessOnceAndSignsIn) {
  Harness h;
  json form = {{"first_name", "Wairimu"},        {"last_name", "Kariuki"},
               {"email", "Wairimu@Example.com"}, {"password", "Str0ng!pass"},
               {"store_name", "Wairimu Beauty"}, {"country", "Kenya"},
               {"category", "beauty"},           {"sales_channels", {"online"}},
               {"experience_level", "starting"}};
  auto created = h.post("/auth/register", form);
  ASSERT_EQ(created->status, 201) << created->body;
  json session = bodyOf(created);
  // The form has capitals in the address, so this shows that the lower-case form is stored. The
  // later sign-in with that form relies on it.
  EXPECT_EQ(session["seller"]["email"], "wairimu@example.com");
  EXPECT_EQ(session["seller"]["store_name"], "Wairimu Beauty");
  std::string token = session["token"];
  EXPECT_EQ(bodyOf(h.get("/products/me", token))["total"], 0);
  EXPECT_EQ(bodyOf(h.get("/sellers/me/locations", token)).size(), 1u);

  auto twice = h.post("/auth/register", form);
  EXPECT_EQ(twice->status, 409);
  // The other fields are all acceptable, so the only reason left for the refusal is the address,
  // which belongs to the demo owner.
  EXPECT_EQ(h.post("/auth/register", {{"email", demo::kOwnerEmail},
                                      {"password", "whatever1"},
                                      {"first_name", "X"},
                                      {"store_name", "Dup"}})
                ->status,
            409);
  EXPECT_TRUE(h.signInSession("wairimu@example.com", "Str0ng!pass").contains("token"));
  // A new seller's token never reaches the demo shop's records.
  EXPECT_EQ(h.get("/products/" + demo::productId(1), token)->status, 404);
}

// Covers the reset from request to new sign-in. One code is used for both reset attempts, so the
// order of the two is part of the test.
TEST(PasswordReset, ACodeFromTheLogSetsANewPassword) {
  Harness h;
  ASSERT_EQ(h.post("/auth/forgot-password", {{"email", demo::kOwnerEmail}})->status, 200);
  // Reset codes pass through the same delivery as sign-in codes, so the same lookup finds them.
  auto code = h.sandbox.lastSignInCode(demo::kOwnerEmail);
  ASSERT_TRUE(code);
  // Refused for the password alone. The next request succeeds with the same code only because the
  // password is checked before the code is used up.
  EXPECT_EQ(h.post("/auth/reset-password",
                   {{"email", demo::kOwnerEmail}, {"code", *code}, {"new_password", "short"}})
                ->status,
            400);
  ASSERT_EQ(
      h.post("/auth/reset-password",
             {{"email", demo::kOwnerEmail}, {"code", *code}, {"new_password", "Brand-New-Pass-9"}})
          ->status,
      200);
  EXPECT_EQ(
      h.post("/auth/login", {{"email", demo::kOwnerEmail}, {"password", testing::kDemoPassword}})
          ->status,
      401);
  EXPECT_TRUE(h.signInSession(demo::kOwnerEmail, "Brand-New-Pass-9").contains("token"));
  // Unknown addresses get the same answer and no code.
  EXPECT_EQ(h.post("/auth/forgot-password", {{"email", "ghost@example.com"}})->status, 200);
  // The status alone cannot tell a known address from an unknown one; only the lack of a delivered
  // code shows the difference.
  EXPECT_FALSE(h.sandbox.lastSignInCode("ghost@example.com"));
}

// Follows one invitation from sending through acceptance to removal of the member, with the
// owner's token and the invitee's token side by side.
TEST(StaffInvitation, VerifiedInviteeJoinsWithTheInvitedPermissions) {
  Harness h;
  std::string owner = h.signIn();
  auto invited = h.post("/staff/invite",
                        {{"email", "otieno@example.com"},
                         {"role", "staff"},
                         {"permissions", {"manage_orders", "manage_inventory", "view_customers"}}},
                        owner);
  ASSERT_EQ(invited->status, 201) << invited->body;
  std::string link = bodyOf(invited)["invite_link"];
  // The last path segment of the link is the invitation token, which the invite routes below take
  // in their path in place of a session token.
  std::string token = link.substr(link.rfind('/') + 1);
  EXPECT_EQ(link, "https://vendrix.invalid/invite/" + token);

  auto info = bodyOf(h.get("/invites/" + token));
  EXPECT_EQ(info, json({{"status", "pending"},
                        {"expired", false},
                        {"email", "otieno@example.com"},
                        {"store_name", "Kilimani Corner Store"},
                        {"role", "staff"}}));
  json account = {{"first_name", "Kevin"}, {"last_name", "Otieno"}, {"password", "Karibu-2025!"}};
  // The same account data is accepted further down, so the missing e-mail verification is the only
  // thing that stops it here.
  EXPECT_EQ(h.post("/invites/" + token + "/accept", account)->status, 400)
      << "the address is not verified yet";

  ASSERT_EQ(h.post("/auth/send-verification-code", {{"email", "otieno@example.com"}})->status, 200);
  std::string code = *h.sandbox.lastSignInCode("otieno@example.com");
  ASSERT_EQ(h.post("/auth/verify-email", {{"email", "otieno@example.com"}, {"code", code}})->status,
            200);
  json weak = account;
  // Differs from the accepted password only in its first letter, so the missing capital is the
  // sole reason for refusal. The invitation must stay open after this failure for the next step to
  // work.
  weak["password"] = "karibu-2025!";
  EXPECT_EQ(bodyOf(h.post("/invites/" + token + "/accept", weak))["error"],
            "Password must include an uppercase letter");

  auto accepted = h.post("/invites/" + token + "/accept", account);
  ASSERT_EQ(accepted->status, 201) << accepted->body;
  json session = bodyOf(accepted);
  EXPECT_EQ(session["seller"]["_id"], demo::sellerId());
  EXPECT_EQ(session["staff"]["role"], "staff");
  EXPECT_EQ(session["staff"]["permissions"],
            json({"manage_orders", "manage_inventory", "view_customers"}));
  std::string staffToken = session["token"];
  EXPECT_EQ(h.get("/sellers/me", staffToken)->status, 200);
  // 403 and not 401: the session is valid, as the call before it shows, but the invited
  // permissions do not include this one.
  EXPECT_EQ(h.get("/staff", staffToken)->status, 403) << "no manage_staff";
  EXPECT_EQ(bodyOf(h.get("/invites/" + token))["status"], "accepted");
  // An invitation can be accepted once; a second try with the same data is a conflict.
  EXPECT_EQ(h.post("/invites/" + token + "/accept", account)->status, 409);

  json staffList = bodyOf(h.get("/staff", owner));
  // The new member is the third entry and is expected at the end of the list, while the accepted
  // invitation has left the list of open ones.
  EXPECT_EQ(staffList["staff"].size(), 3u);
  EXPECT_TRUE(staffList["invitations"].empty());
  EXPECT_EQ(staffList["staff"].back()["email"], "otieno@example.com");

  // Revoking the member ends their session.
  std::string memberId = session["staff"]["_id"];
  ASSERT_EQ(h.del("/staff/" + memberId, owner)->status, 200);
  // The token itself has not changed or expired, so this shows that the state of the account is
  // checked on requests and not only at sign-in.
  EXPECT_EQ(h.get("/sellers/me", staffToken)->status, 401);
}

// Counterpart to the owner's sign-in: a cashier's session names the employer as seller and carries
// the cashier's own record under staff.
TEST(StaffSignIn, AnswersTheStaffRecordBesideTheSeller) {
  Harness h;
  json session = h.signInSession(demo::kCashierEmail);
  EXPECT_EQ(session["seller"]["_id"], demo::sellerId());
  EXPECT_EQ(session["staff"]["_id"], demo::staffId(1));
  EXPECT_EQ(session["staff"]["role"], "staff");
}

} // namespace
} // namespace vx::sandbox
