/*
 * Checks how the requester turns an operation into an HTTP request and how it reports what came
 * back, using a test backend whose handlers each test sets. The fixture's `token`, `offline`,
 * `loop` and `backend` are the shared state: a test sets them, builds a task from an operation
 * group, and either runs it to its end with `run` or leaves it pending with `start`. It then reads
 * the request the backend recorded, the captured outcome, or both. Time limits pass only when a
 * test advances the loop. The last test stands apart from the fixture and works on process
 * environment variables.
 */
#include "ui/core/api/api.h"
#include "ui/core/api/api_test_fixture.h"
#include "ui/runtime/base64.h"
#include "ui/runtime/log.h"

#include <cstdlib>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vx::api {
namespace {

using namespace vx::api::testing;
using ::testing::HasSubstr;
using ::testing::Not;

// Turns standard base64 into the URL form used in JWT segments: two characters are swapped and the
// "=" padding is cut. The single byte "a" encodes to "YQ==" and leaves here as "YQ".
std::string base64Url(std::string_view bytes) {
  std::string text = base64Encode(bytes);
  for (char& c : text) {
    if (c == '+') c = '-';
    if (c == '/') c = '_';
  }
  // The empty check has to come first, because `back()` on an empty string is undefined.
  while (!text.empty() && text.back() == '=')
    text.pop_back();
  return text;
}

// The third segment is the literal "sig", not a computed signature, so these tokens only suit code
// that reads the claims without verifying them.
std::string jwtWith(const nlohmann::json& claims) {
  return base64Url(R"({"alg":"HS256","typ":"JWT"})") + "." + base64Url(claims.dump()) + ".sig";
}

// A token whose payload segment needs both base64url-only characters, "-" and "_".
std::string jwtWithUrlAlphabet(std::int64_t exp) {
  // A base64 character comes from six bits, and the low six bits of a group's third byte form the
  // last one: "~" (0x7E) gives 62, which is "-", and "?" (0x3F) gives 63, which is "_". Whether
  // they land on a third byte depends on the text before them, so `n` grows until its digits shift
  // them into place.
  for (int n = 0; n < 4096; ++n) {
    nlohmann::json claims = {{"exp", exp}, {"sub", "seller"}, {"n", fmt::format("{}~>~?>~?~>", n)}};
    std::string payload = base64Url(claims.dump());
    if (payload.find('-') != std::string::npos && payload.find('_') != std::string::npos)
      return jwtWith(claims);
  }
  // The function returns a value, so a fatal ASSERT cannot be used here; the failure is recorded
  // and the caller goes on with an empty token.
  ADD_FAILURE() << "no payload with both '-' and '_' found";
  return "";
}

using RequesterTest = ApiFixture;

TEST_F(RequesterTest, BearerHeaderIsSentWithATokenAndAbsentWithout) {
  struct Case {
    std::optional<std::string> token;
    const char* expected; // nullptr: no header
  };
  // An empty token counts as no token: it must not produce a bare "Bearer " header.
  const Case cases[] = {
      {std::nullopt, nullptr}, {std::string(), nullptr}, {"tok-1", "Bearer tok-1"}};
  for (const auto& c : cases) {
    token = c.token;
    auto out = run(orderAPI::list());
    ASSERT_FALSE(out.error) << messageOf(out.error);
    auto sent = backend.last();
    EXPECT_EQ(sent.header("Content-Type"), "application/json");
    if (c.expected) {
      EXPECT_EQ(sent.header("Authorization"), c.expected);
    } else {
      EXPECT_FALSE(sent.hasHeader("Authorization")) << sent.header("Authorization");
    }
  }
  // Read afresh for every request: a new sign-in applies to the next request.
  token = "tok-2";
  ASSERT_FALSE(run(orderAPI::list()).error);
  EXPECT_EQ(backend.last().header("Authorization"), "Bearer tok-2");
  EXPECT_EQ(backend.last().target, "/api/v1/orders");
}

TEST_F(RequesterTest, UnauthorizedHandlerRunsOnlyForAnExpiredToken) {
  // The clock gives milliseconds while a JWT's `exp` is in seconds.
  const std::int64_t nowSeconds = clock.wallNow() / 1000;
  struct Case {
    const char* name;
    std::optional<std::string> token;
    bool signIn; // the request is a sign-in ("/auth/login")
    bool handlerCalled;
  };
  // The handler runs when the token is past its `exp` or when no numeric `exp` can be read from
  // it. A small tolerance applies: three seconds past is still accepted, ten seconds past is not.
  // Without a token there is no session to end, and on sign-in a 401 leaves the handler alone even
  // though that token ran out 600 seconds ago.
  const Case cases[] = {
      {"exp one minute ahead", jwtWith({{"exp", nowSeconds + 60}}), false, false},
      {"exp ten seconds past", jwtWith({{"exp", nowSeconds - 10}}), false, true},
      {"exp three seconds past", jwtWith({{"exp", nowSeconds - 3}}), false, false},
      {"no dot in the token", "opaque-session-token", false, true},
      {"payload not JSON", "aaa." + base64Url("not json") + ".sig", false, true},
      {"exp not a number", jwtWith({{"exp", "tomorrow"}}), false, true},
      {"no exp", jwtWith({{"sub", "x"}}), false, true},
      {"base64url payload, exp ahead", jwtWithUrlAlphabet(nowSeconds + 60), false, false},
      {"base64url payload, exp past", jwtWithUrlAlphabet(nowSeconds - 60), false, true},
      {"no token at all", std::nullopt, false, false},
      {"401 on sign-in", jwtWith({{"exp", nowSeconds - 600}}), true, false},
  };
  // Each request gets the same 401, so only the token and the kind of request can decide whether
  // the handler runs.
  backend.setHandler([](const httplib::Request&, httplib::Response& res) {
    res.status = 401;
    res.set_content(R"({"error":"Session expired"})", "application/json");
  });
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    int calls = 0;
    // `calls` lives for one pass, so each pass registers a handler that refers to its own counter.
    setOnUnauthorized([&] { ++calls; });
    token = c.token;
    auto out =
        c.signIn ? run(discard(authAPI::login("a@b.co", "pw"))) : run(discard(orderAPI::list()));
    // The failing call reports its error either way.
    std::optional<Error> error = errorOf(out.error);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->status(), 401);
    EXPECT_EQ(error->message("fallback"), "Session expired");
    EXPECT_EQ(calls, c.handlerCalled ? 1 : 0);
  }
}

TEST_F(RequesterTest, RegisteringAnotherUnauthorizedHandlerReplacesTheFirst) {
  backend.setHandler([](const httplib::Request&, httplib::Response& res) { res.status = 401; });
  // A token without a dot cannot be decoded and counts as expired, so the 401 is certain to reach
  // a handler.
  token = "no-dot";
  int first = 0, second = 0;
  setOnUnauthorized([&] { ++first; });
  setOnUnauthorized([&] { ++second; });
  run(orderAPI::list());
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
}

// Takes a pointer so that the coroutine writes to the fixture's own flag, which must outlive the
// task.
ui::Task<void> loadFlag(bool* offline) {
  *offline = true; // the stored flag, read before the first request is judged
  co_return;
}

TEST_F(RequesterTest, ForcedOfflineRefusesEverythingButSignInWithoutSending) {
  // This test turns the flag on only through the hook, so the refusal below shows that a request
  // awaits the hook before it looks at the flag.
  api().setEnsureForcedOfflineHydrated([this] { return loadFlag(&offline); });
  token = "tok";

  auto refused = run(discard(orderAPI::list()));
  EXPECT_EQ(messageOf(refused.error), "Offline mode is on");
  EXPECT_TRUE(isNetworkError(refused.error));
  // The refusal is reported as a network error, yet nothing reached the backend: the error is made
  // on the client.
  EXPECT_EQ(backend.count(), 0u);

  // Neither the account screens' "/me/..." calls nor a hostile id that spells "/auth" go out.
  EXPECT_EQ(messageOf(run(discard(authAPI::changePassword("old", "new"))).error),
            "Offline mode is on");
  // Put in unescaped, this id would give "/orders/../auth/x", which resolves to "/auth/x" and
  // could pass for a sign-in path.
  EXPECT_EQ(messageOf(run(discard(orderAPI::get("../auth/x"))).error), "Offline mode is on");
  EXPECT_EQ(backend.count(), 0u);

  // The flag is still on here, so the one recorded request shows that sign-in is exempt.
  auto login = run(discard(authAPI::login("owner@shop.co.ke", "pw")));
  EXPECT_FALSE(login.error) << messageOf(login.error);
  ASSERT_EQ(backend.count(), 1u);
  EXPECT_EQ(backend.last().target, "/api/v1/auth/login");

  // Clearing the flag alone is not enough, since the hook would set it again if it ran.
  offline = false;
  api().setEnsureForcedOfflineHydrated(nullptr);
  EXPECT_FALSE(run(discard(orderAPI::list())).error);
  EXPECT_EQ(backend.count(), 2u);
}

// Each operation is checked on both sides of its limit. With the default of 10000 ms the call is
// still pending at 9999 and has failed at 10000.
TEST_F(RequesterTest, TimeLimitsRunOnTheLoopClockAndExpireAsTransportErrors) {
  struct Case {
    const char* name;
    std::function<ui::Task<void>()> call;
    ui::Millis limit;
  };
  const Case cases[] = {
      {"orderAPI.list (default)", [] { return discard(orderAPI::list()); }, 10000},
      {"sellerAPI.searchDomains", [] { return discard(sellerAPI::searchDomains("duka")); }, 30000},
      {"nivoAPI.send", [] { return discard(nivoAPI::send("c1", nlohmann::json::object())); },
       90000},
      {"customerAPI.exportCsv", [] { return discard(customerAPI::exportCsv()); }, 120000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Holding the answers keeps the request in flight, so that the time limit is the only thing
    // that can end it.
    backend.hold();
    // The count runs on across the cases, so each pass waits for one request more than it found.
    const std::size_t before = backend.count();
    auto out = start(c.call());
    // The clock moves only after the request has arrived; otherwise the limit could be tested on a
    // call that was never sent.
    ASSERT_TRUE(loop.runUntil([&] { return backend.count() == before + 1; }));
    loop.advance(c.limit - 1);
    EXPECT_FALSE(out->done);
    loop.advance(1);
    ASSERT_TRUE(out->done);
    std::optional<Error> error = errorOf(out->error);
    ASSERT_TRUE(error) << messageOf(out->error);
    EXPECT_FALSE(error->hasResponse());
    EXPECT_TRUE(isNetworkError(out->error));
    EXPECT_EQ(error->transportKind(), TransportError::Kind::Timeout);
    // A timeout must also give up the transfer, not just complete the task.
    EXPECT_EQ(loop.foregroundTransfers(), 0u);
    backend.release();
  }
}

TEST_F(RequesterTest, ClosingTheOwningScopeOrAbortingStopsTheTransfer) {
  backend.hold();
  auto owner = std::make_unique<ui::Scope>(loop);
  // The outcome is shared because it is read after the scope that ran the task is gone.
  auto out = std::make_shared<Outcome<ApiResponse>>();
  owner->spawn(capture(orderAPI::get("65a1b2c3d4e5f6a7b8c9d0e1"), out));
  ASSERT_TRUE(loop.runUntil([&] { return backend.count() == 1; }));
  EXPECT_EQ(loop.foregroundTransfers(), 1u);
  // Destroying the scope drops the task and its transfer at once, without a turn of the loop.
  owner.reset();
  EXPECT_EQ(loop.foregroundTransfers(), 0u);
  backend.release();
  // Even after the held answer is let go and the loop has settled, the outcome stays unset: a
  // closed scope reports nothing, whereas the abort below completes the task with an error.
  EXPECT_TRUE(loop.settle());
  EXPECT_FALSE(out->done);

  backend.hold();
  AbortController controller;
  RequestOptions options;
  options.signal = controller.signal();
  auto aborted = start(nivoAPI::list(options));
  // The backend still counts the dropped request, so this one is the second.
  ASSERT_TRUE(loop.runUntil([&] { return backend.count() == 2; }));
  // The abort completes the task before it returns; no loop turn separates it from the check.
  controller.abort();
  ASSERT_TRUE(aborted->done);
  EXPECT_TRUE(isNetworkError(aborted->error));
  EXPECT_EQ(messageOf(aborted->error), "The request was cancelled");
  EXPECT_EQ(loop.foregroundTransfers(), 0u);
  // A signal that already fired stops a request before it is sent.
  EXPECT_TRUE(isNetworkError(run(nivoAPI::list(options)).error));
  // The count is still 2, so the request made with the fired signal never left.
  EXPECT_EQ(backend.count(), 2u);
  backend.release();
}

TEST_F(RequesterTest, HttpErrorsCarryStatusAndBodyForTheScreensMessage) {
  struct Case {
    int status;
    const char* body;
    const char* shown;
  };
  // The body's "error" is shown before its "message". A body that is not JSON is not shown even
  // when it is readable text: "Internal failure" gives way to the status sentence. None of these
  // cases reaches the caller's fallback.
  const Case cases[] = {
      {422, R"({"error":"Title is required","message":"validation"})", "Title is required"},
      {409, R"({"message":"Email already registered","code":"EMAIL_TAKEN"})",
       "Email already registered"},
      {500, "Internal failure", "Request failed with status code 500"},
      {404, "", "Request failed with status code 404"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    backend.setHandler([&](const httplib::Request&, httplib::Response& res) {
      res.status = c.status;
      res.set_content(c.body, "application/json");
    });
    auto out = run(productAPI::get("65a1b2c3d4e5f6a7b8c9d0e1"));
    std::optional<Error> error = errorOf(out.error);
    ASSERT_TRUE(error);
    EXPECT_TRUE(error->hasResponse());
    EXPECT_FALSE(isNetworkError(out.error));
    EXPECT_EQ(error->status(), c.status);
    EXPECT_EQ(errorMessage(out.error, "Could not load the product."), c.shown);
  }
  // The screen's sentence comes from "error", while "code" stays readable on its own for callers
  // that branch on it.
  backend.setHandler([](const httplib::Request&, httplib::Response& res) {
    res.status = 409;
    res.set_content(R"({"error":"Taken","code":"EMAIL_TAKEN"})", "application/json");
  });
  std::optional<Error> error = run(productAPI::get("65a1b2c3d4e5f6a7b8c9d0e1")).failed;
  ASSERT_TRUE(error);
  EXPECT_EQ(error->code(), "EMAIL_TAKEN");
  EXPECT_EQ(error->body()["error"], "Taken");
}

TEST_F(RequesterTest, NoConnectionIsANetworkError) {
  // A loopback port that nothing listens on: bind one, then close it.
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // `sin_port` is still zero, so the system picks a free port. `getsockname` then writes it into
  // `addr` in network byte order, which is why `ntohs` is needed for the address text.
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  socklen_t len = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  ::close(fd);
  api().setBackendUrl("http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)));

  auto out = run(orderAPI::list());
  EXPECT_TRUE(isNetworkError(out.error)) << messageOf(out.error);
  EXPECT_THAT(errorMessage(out.error, "fallback"), HasSubstr("Could not reach the server"));
}

// Sends secrets by several routes and makes the requests fail, then searches the log lines for
// them.
TEST_F(RequesterTest, LogsHoldNoTokenPasswordOrBody) {
  std::vector<std::string> lines;
  // At the Debug level the detailed lines are included in the check too.
  setLogLevel(LogLevel::Debug);
  setLogSink([&](LogLevel, std::string_view line) { lines.emplace_back(line); });

  token = "secret-token-123";
  backend.setHandler([](const httplib::Request& req, httplib::Response& res) {
    // Sign-in fails with 401 and the rest with 500, so the logging of failed answers is covered.
    res.status = req.path.ends_with("/login") ? 401 : 500;
    res.set_content(R"({"error":"no"})", "application/json");
  });
  run(authAPI::login("owner@shop.co.ke", "hunter2-password"));
  // The token travels as the bearer credential, as a query value here, and as an argument of the
  // two operations further down.
  RequestOptions streamLike;
  streamLike.query = {{"token", "secret-token-123"}};
  run(api().get("/sync/stream", streamLike));
  run(customerAPI::create(nlohmann::json{{"note", "private-body-text"}}));
  run(staffAPI::getInviteInfo("secret-token-123"));
  run(purchaseOrderAPI::acceptByShareToken("secret-token-123"));
  backend.hold();
  auto timedOut = start(orderAPI::list());
  // Five requests were answered above, and the held one makes six.
  ASSERT_TRUE(loop.runUntil([&] { return backend.count() == 6; }));
  // Letting the default limit pass adds a timeout to what is logged.
  loop.advance(Requester::kDefaultTimeoutMs);
  backend.release();

  // The sink refers to `lines`, so it is removed before the ASSERT below can leave the function.
  setLogSink(nullptr);
  setLogLevel(LogLevel::Info);
  // Without this check, an empty log would let the loop pass without testing anything.
  ASSERT_FALSE(lines.empty());
  for (const auto& line : lines) {
    EXPECT_THAT(line, Not(HasSubstr("secret-token-123")));
    EXPECT_THAT(line, Not(HasSubstr("hunter2")));
    EXPECT_THAT(line, Not(HasSubstr("private-body-text")));
    EXPECT_THAT(line, Not(HasSubstr("Bearer")));
    EXPECT_THAT(line, Not(HasSubstr("Authorization")));
  }
}

// Valid addresses replace the build settings, and an unusable one falls back to the default.
TEST(ApiSettings, EnvironmentOverridesTheBuildSettingsWhenTheyAreAddresses) {
  ::setenv("VENDRIX_API_URL", "http://127.0.0.1:8080/", 1);
  ::setenv("VENDRIX_RECEIPT_LINK_BASE", "not a url", 1);
  ::setenv("VENDRIX_STOREFRONT_DOMAIN_SUFFIX", ".shops.test", 1);
  // The settings must be read between setting and unsetting the variables. They are unset before
  // the checks so that later tests in the process do not see them.
  ApiSettings s = ApiSettings::fromEnvironment();
  ::unsetenv("VENDRIX_API_URL");
  ::unsetenv("VENDRIX_RECEIPT_LINK_BASE");
  ::unsetenv("VENDRIX_STOREFRONT_DOMAIN_SUFFIX");
  // The trailing slash is dropped, so that joining a path cannot produce "//".
  EXPECT_EQ(s.backendUrl, "http://127.0.0.1:8080");
  EXPECT_EQ(s.receiptLinkBase, ApiSettings::buildDefaults().receiptLinkBase);
  EXPECT_EQ(s.storefrontDomainSuffix, ".shops.test");
  EXPECT_EQ(apiBaseUrl(s.backendUrl), "http://127.0.0.1:8080/api/v1");
  // An address that already ends in the API prefix does not get it a second time.
  EXPECT_EQ(apiBaseUrl("http://127.0.0.1:8080/api/v1/"), "http://127.0.0.1:8080/api/v1");
}

} // namespace
} // namespace vx::api
