#include "host/serve/http_view.h"
#include "ui/web/assets.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <mutex>
#include <nlohmann/json.hpp>

namespace vx::host {
namespace {

class ServeTest : public ::testing::Test {
protected:
  void SetUp() override {
    view.setReceiver([this](std::string m) {
      std::lock_guard lock(mutex);
      received.push_back(std::move(m));
    });
    ASSERT_TRUE(view.start());
    client = std::make_unique<httplib::Client>("127.0.0.1", view.port());
  }

  std::string token() const { return view.url().substr(view.url().find("token=") + 6); }

  // Exchanges the token for the session cookie, as the browser does on the first request.
  std::string login() {
    auto res = client->Get("/?token=" + token());
    EXPECT_TRUE(res);
    if (!res) return "";
    EXPECT_EQ(res->status, 303);
    std::string setCookie = res->get_header_value("Set-Cookie");
    EXPECT_NE(setCookie.find("HttpOnly"), std::string::npos);
    EXPECT_NE(setCookie.find("SameSite=Strict"), std::string::npos);
    return setCookie.substr(0, setCookie.find(';'));
  }

  HttpView view;
  std::unique_ptr<httplib::Client> client;
  std::mutex mutex;
  std::vector<std::string> received;
};

TEST_F(ServeTest, RefusesRequestsWithoutTheTokenOrWithAForeignHost) {
  auto res = client->Get("/");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 403);
  EXPECT_EQ(client->Get("/?token=wrong")->status, 403);
  EXPECT_EQ(client->Post("/__view/send", "{\"t\":\"hello\"}", "text/plain")->status, 403);

  std::string cookie = login();
  httplib::Headers foreign = {{"Cookie", cookie},
                              {"Host", "evil.example:" + std::to_string(view.port())}};
  EXPECT_EQ(client->Get("/", foreign)->status, 403);
  httplib::Headers crossOrigin = {{"Cookie", cookie}, {"Origin", "http://evil.example"}};
  EXPECT_EQ(client->Post("/__view/send", crossOrigin, "{}", "text/plain")->status, 403);
  std::lock_guard lock(mutex);
  EXPECT_TRUE(received.empty());
}

TEST_F(ServeTest, TheTokenExchangeKeepsTheDeepLink) {
  auto res = client->Get("/order/65a1?tab=items&token=" + token());
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 303);
  EXPECT_EQ(res->get_header_value("Location"), "/order/65a1?tab=items");
  auto scheme = client->Get("//evil.example/x?token=" + token());
  ASSERT_TRUE(scheme);
  EXPECT_EQ(scheme->get_header_value("Location"), "/");
}

TEST_F(ServeTest, EveryRoutePathServesTheSameDocument) {
  httplib::Headers auth = {{"Cookie", login()}};
  auto index = client->Get("/index.html", auth);
  ASSERT_TRUE(index);
  ASSERT_EQ(index->status, 200);
  EXPECT_NE(index->get_header_value("Content-Security-Policy").find("default-src 'self'"),
            std::string::npos);
  for (const char* path :
       {"/", "/some/unknown/route", "/order/65a1b2c3d4e5f6a7b8c9d0e1", "/(app)/(tabs)/orders"}) {
    auto res = client->Get(path, auth);
    ASSERT_TRUE(res) << path;
    EXPECT_EQ(res->status, 200) << path;
    EXPECT_EQ(res->body, index->body) << path;
  }
  EXPECT_EQ(client->Get("/missing.js", auth)->status, 404);
}

TEST_F(ServeTest, ListensOnLoopbackOnlyAt127001) {
  httplib::Client other("127.0.0.2", view.port());
  other.set_connection_timeout(1, 0);
  EXPECT_FALSE(other.Get("/"));
}

TEST_F(ServeTest, CarriesMessagesBothWays) {
  httplib::Headers auth = {{"Cookie", login()}};
  auto posted = client->Post("/__view/send", auth, R"({"t":"hello","path":"/"})", "text/plain");
  ASSERT_TRUE(posted);
  EXPECT_EQ(posted->status, 204);
  {
    std::lock_guard lock(mutex);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(nlohmann::json::parse(received[0])["path"], "/");
  }
  view.send(R"({"t":"render","seq":1})");
  std::string streamed;
  httplib::Client streamClient("127.0.0.1", view.port());
  streamClient.Get("/__view/stream", auth, [&](const char* data, std::size_t n) {
    streamed.append(data, n);
    return streamed.find("\n\n") == std::string::npos; // stop after the first message
  });
  EXPECT_EQ(streamed, "data: {\"t\":\"render\",\"seq\":1}\n\n");
}

} // namespace
} // namespace vx::host
