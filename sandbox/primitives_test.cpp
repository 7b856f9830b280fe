/*
 * Pins down the text forms that the time, password, base64url and token helpers must write and
 * accept. The tests call the functions directly, without a server or store, and also feed them
 * malformed input, which has to come back as an empty result or false instead of a throw.
 */
#include "sandbox/crypto.h"
#include "sandbox/jwt.h"
#include "sandbox/time_text.h"

#include <gtest/gtest.h>

namespace vx::sandbox {
namespace {

TEST(IsoTime, WritesOneFormAndReadsTheCommonOnes) {
  EXPECT_EQ(isoFromMillis(1765796589123), "2025-12-15T11:03:09.123Z");
  EXPECT_EQ(isoFromMillis(0), "1970-01-01T00:00:00.000Z");
  struct Case {
    const char* text;
    std::optional<std::int64_t> ms;
  };
  // An offset is subtracted: 14:03:09+03:00 is 11:03:09Z. Missing seconds count as 0, a missing
  // time as midnight UTC, and .5 as 500 ms.
  const Case cases[] = {
      {"2025-12-15T11:03:09.123Z", 1765796589123},
      {"2025-12-15T11:03:09Z", 1765796589000},
      {"2025-12-15T14:03:09+03:00", 1765796589000},
      {"2025-12-15T11:03", 1765796580000},
      {"2025-12-15", 1765756800000},
      {"2025-12-15T11:03:09.5Z", 1765796589500},
      {"15/12/2025", std::nullopt},
      {"2025-13-01", std::nullopt},
      {"2025-12-15T11:03:09Zjunk", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(millisFromIso(c.text), c.ms);
  }
}

TEST(Passwords, HashIsSaltedAndVerifies) {
  std::string a = hashPassword("Karibu-2025!", 1000), b = hashPassword("Karibu-2025!", 1000);
  EXPECT_NE(a, b);
  // verifyPassword is given no round count, so the hash has to carry its own, 1000 here.
  EXPECT_EQ(a.rfind("pbkdf2_sha256$1000$", 0), 0u);
  EXPECT_TRUE(verifyPassword("Karibu-2025!", a));
  EXPECT_FALSE(verifyPassword("karibu-2025!", a));
  EXPECT_FALSE(verifyPassword("Karibu-2025!", "!"));
  EXPECT_FALSE(verifyPassword("x", "pbkdf2_sha256$0$AA$AA"));
}

TEST(Base64Url, RoundTripsEveryLength) {
  std::string data;
  for (int i = 0; i < 40; ++i) {
    EXPECT_EQ(base64UrlDecode(base64UrlEncode(data)), data);
    // Grows after the check, so lengths 0 to 39 cover each remainder modulo 3. The bytes 250, 31,
    // 68 and so on also reach beyond ASCII.
    data += static_cast<char>(i * 37 + 250);
  }
  EXPECT_EQ(base64UrlEncode("\xfb\xff"), "-_8");
  EXPECT_EQ(base64UrlDecode("-_8="), "\xfb\xff");
  EXPECT_FALSE(base64UrlDecode("a+b/"));
}

TEST(Jwt, VerifiesSignatureAlgorithmAndExpiry) {
  nlohmann::json payload = {{"sub", "u1"}, {"exp", 2000}};
  std::string token = signJwt(payload, "secret");
  // exp is in seconds and the clock in milliseconds: 2000 s is 2000000 ms, so 1999999 is the last
  // valid instant.
  EXPECT_EQ(verifyJwt(token, "secret", 1999999), payload);
  EXPECT_FALSE(verifyJwt(token, "secret", 2000000)) << "expired at exp";
  EXPECT_FALSE(verifyJwt(token, "other", 0));
  // A token that names another algorithm is refused even with a valid-looking signature.
  std::string none =
      base64UrlEncode(R"({"alg":"none"})") + "." + base64UrlEncode(payload.dump()) + ".";
  EXPECT_FALSE(verifyJwt(none, "secret", 0));
  EXPECT_FALSE(verifyJwt(signJwt({{"sub", "u1"}}, "secret"), "secret", 0)) << "no exp";
}

} // namespace
} // namespace vx::sandbox
