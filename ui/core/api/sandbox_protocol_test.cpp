// The backend protocol as the interface speaks it: the real requester and operation groups
// against the sandbox over loopback HTTP.
#include "sandbox/sandbox.h"
#include "ui/core/api/api.h"
#include "ui/core/api/change_stream.h"
#include "ui/runtime/context.h"
#include "ui/runtime/loop.h"
#include "ui/runtime/scope.h"

#include <atomic>
#include <gtest/gtest.h>

namespace vx::api {
namespace {

using nlohmann::json;

// Starts a sandbox server for each test and points the shared `api()` at it. Tests call `signIn`
// first, since it fills the `token` that later requests carry.
class SandboxProtocol : public ::testing::Test {
protected:
  SandboxProtocol() {
    sandbox::SandboxOptions options;
    // The server's time comes from `wallMs`, so a test can age a token by changing one number.
    options.clock = [this] { return wallMs.load(); };
    options.demoPassword = "Kilimani-2025!";
    options.passwordIterations = 1000;
    // The small page size forces the pull test through several pages.
    options.pullPageSize = 10;
    options.tokenLifetimeMs = 60 * 60 * 1000;
    options.backgroundTicks = false;
    options.log = [](const std::string&) {};
    server = std::make_unique<sandbox::Sandbox>(options);
    EXPECT_TRUE(server->start());
    api().setBackendUrl(server->url());
    // The token is looked up through the fixture, so assigning `token` is all that signing in has
    // to do.
    api().setGetToken([this] { return token; });
  }

  // Runs one request to its end on the interface loop; a failed request throws its Error.
  ApiResponse run(ui::Task<Response> task) {
    Response answer = runResult(std::move(task));
    if (!answer) throw answer.error();
    return std::move(answer).value();
  }
  template <class T> T runResult(ui::Task<T> task) {
    // The caller and the coroutine share these two slots. `optional` lets a `T` without a default
    // constructor be filled in later.
    auto result = std::make_shared<std::optional<T>>();
    auto error = std::make_shared<std::exception_ptr>();
    // The lambda captures nothing and takes its state as parameters, which are moved into the
    // coroutine frame. Captures would belong to the temporary lambda object, which is gone once
    // this statement ends.
    scope.spawn([](ui::Task<T> t, std::shared_ptr<std::optional<T>> r,
                   std::shared_ptr<std::exception_ptr> e) -> ui::Task<void> {
      try {
        r->emplace(co_await t);
      } catch (...) {
        *e = std::current_exception();
      }
    }(std::move(task), result, error));
    EXPECT_TRUE(loop.settle());
    // An exception caught inside the task is thrown again here, so that it surfaces in the test
    // that made the call. Only without one is the result slot known to be filled.
    if (*error) std::rethrow_exception(*error);
    return std::move(**result);
  }

  // Signs in as the demo account in three calls: the password earns only a challenge id, a code is
  // then sent for that challenge, and the code read from the sandbox is exchanged for the token.
  void signIn() {
    const auto demo = server->demoCredentials();
    auto challenge = run(authAPI::login(demo.email, demo.password)).data;
    ASSERT_TRUE(challenge.contains("challenge_id"));
    std::string challengeId = challenge["challenge_id"];
    run(authAPI::sendLoginCode(challengeId, "email"));
    auto code = server->lastSignInCode(demo.email);
    ASSERT_TRUE(code) << "the sandbox printed no code";
    auto session = run(authAPI::verifyLoginCode(challengeId, *code)).data;
    ASSERT_TRUE(session["token"].is_string());
    token = session["token"].get<std::string>();
  }

  // `mutations` must be an array, even for a single change.
  ApiResponse push(json mutations) {
    json body = {{"mutations", std::move(mutations)}};
    return run(api().post("/sync/push", body));
  }

  std::atomic<std::int64_t> wallMs{1765796589000}; // 2025-12-15T11:03:09Z
  std::unique_ptr<sandbox::Sandbox> server;
  // Members are destroyed in reverse order, so the scope and its tasks go before the loop, the
  // loop before its clock, and the server before `wallMs`.
  ui::VirtualClock clock;
  ui::Loop loop{clock};
  ui::Context context;
  ui::Scope scope{loop};
  std::optional<std::string> token;
};

// Two ids are involved: the outer "id" names the mutation, and "_id" inside the row names the
// customer.
json customerUpsert(const std::string& mutationId, const std::string& id) {
  return {{"id", mutationId},
          {"table", "customers"},
          {"op", "upsert"},
          {"client_time", "2025-12-15T11:03:09Z"},
          {"row",
           {{"_id", id},
            {"first_name", "Wanjiru"},
            {"last_name", "Kamau"},
            {"updated_at", "2025-12-15T11:03:09.000Z"}}}};
}

TEST_F(SandboxProtocol, SignsInWithTheCodeTheSandboxPrinted) {
  signIn();
  auto profile = run(sellerAPI::getProfile()).data;
  EXPECT_EQ(profile.dump().find("Kilimani Corner Store") != std::string::npos, true);
}

TEST_F(SandboxProtocol, PullsEverythingInCursorPages) {
  signIn();
  std::size_t rows = 0;
  int pages = 0;
  std::string cursor;
  for (;;) {
    RequestOptions options;
    options.query = {{"since", ""}};
    // The first request has no cursor; each later one sends back the cursor from the page before
    // it.
    if (!cursor.empty()) options.query.push_back({"cursor", cursor});
    auto page = run(api().get("/sync/pull", options)).data;
    ++pages;
    for (auto& [table, list] : page["changes"].items())
      rows += list.size();
    if (!page.value("has_more", false)) break;
    cursor = page.value("next_cursor", std::string());
    ASSERT_FALSE(cursor.empty()) << "a page with more to come names the next one";
    // Ends the test if the server keeps reporting more pages.
    ASSERT_LT(pages, 100);
  }
  EXPECT_GT(pages, 2) << "the seeded shop does not fit in one page of 10";
  EXPECT_GE(rows, 40u);
}

TEST_F(SandboxProtocol, AReplayedPushIsAnsweredDedup) {
  signIn();
  json mutation = customerUpsert("mfx0a1b2c-3d4e5f6g7h8i9j0k", "6650040000000000000000aa");
  auto first = push(json::array({mutation})).data["results"][0];
  EXPECT_EQ(first["status"], "ok");
  // The same mutation goes out again under the same id, and the backend must recognise it rather
  // than apply it twice.
  auto replay = push(json::array({mutation})).data["results"][0];
  EXPECT_EQ(replay["status"], "dedup");
}

TEST_F(SandboxProtocol, AWriteRaisesAChangeEventOnTheStream) {
  signIn();
  // The handlers refer to these locals, so they are declared before the stream and outlive it.
  std::vector<api::ServerSentEvent> events;
  bool open = false;
  EventStream::Handlers handlers;
  handlers.onOpen = [&] { open = true; };
  handlers.onEvent = [&](const ServerSentEvent& e) { events.push_back(e); };
  auto stream = openChangeStream(loop, *token, handlers);
  // The write must wait until the stream is open, or its event could be raised before anyone is
  // listening.
  ASSERT_TRUE(loop.runUntil([&] { return open; }));
  push(json::array({customerUpsert("mfx0a1b2d-1111111122222222", "6650040000000000000000ab")}));
  // Other kinds of event may arrive as well, so the wait looks for a "change" among them all.
  ASSERT_TRUE(loop.runUntil([&] {
    for (const auto& e : events) {
      if (e.event == "change") return true;
    }
    return false;
  }));
  auto change =
      std::find_if(events.begin(), events.end(), [](const auto& e) { return e.event == "change"; });
  // The iterator needs no end check, because the wait above succeeded only once such an event was
  // stored.
  EXPECT_EQ(json::parse(change->data)["table"], "customers");
  stream->close();
}

TEST_F(SandboxProtocol, AnExpiredTokenIsRefusedWith401) {
  signIn();
  // Tokens last one hour here, so two hours is well past the limit.
  wallMs += 2 * 60 * 60 * 1000; // two hours on the sandbox's clock: past the token's exp
  // `runResult` hands back the failed answer for inspection, where `run` would throw it.
  Response answer = runResult(sellerAPI::getProfile());
  ASSERT_FALSE(answer) << "an expired token was accepted";
  EXPECT_EQ(answer.error().status(), 401);
}

} // namespace
} // namespace vx::api
