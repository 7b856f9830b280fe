#include "host/serve/http_view.h"
#include "ui/web/assets.h"
#include "ui/web/content_policy.h"

#include <arpa/inet.h>
#include <atomic>
#include <condition_variable>
#include <gtest/gtest.h>
#include <httplib.h>
#include <mutex>
#include <netinet/in.h>
#include <nlohmann/json.hpp>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace vx::host {
namespace {

std::string tokenOf(const HttpView& view) {
  return view.url().substr(view.url().find("token=") + 6);
}

// What the page's own EventSource sends along (fetch metadata of a same-origin CORS fetch).
httplib::Headers pageStream(const std::string& cookie) {
  return {{"Cookie", cookie},
          {"Sec-Fetch-Site", "same-origin"},
          {"Sec-Fetch-Mode", "cors"},
          {"Sec-Fetch-Dest", "empty"}};
}

// A client on a raw socket, for requests no HTTP client sends: half a request, then nothing.
class RawClient {
public:
  explicit RawClient(int port) : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
    // Only a bound on a failing test: a working server answers or drops long before.
    timeval guard{10, 0};
    ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &guard, sizeof guard);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    ::inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
    connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  }
  ~RawClient() { ::close(fd_); }
  RawClient(const RawClient&) = delete;
  RawClient& operator=(const RawClient&) = delete;

  bool send(std::string_view bytes) {
    return connected_ && ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) ==
                             static_cast<ssize_t>(bytes.size());
  }
  // True while the server holds the connection open and has sent nothing.
  bool hanging() {
    char byte;
    ssize_t n = ::recv(fd_, &byte, 1, MSG_DONTWAIT);
    return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
  }
  // Blocks until the server closes the connection (true), or the guard runs out (false).
  bool closedByServer() {
    answer_.clear();
    char buffer[1024];
    for (;;) {
      ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
      if (n == 0) return true;
      if (n < 0) return errno == ECONNRESET;
      answer_.append(buffer, static_cast<std::size_t>(n));
    }
  }
  // The value of a header of the answer read by closedByServer, exactly as it was sent.
  std::string header(const std::string& name) const {
    auto at = answer_.find("\r\n" + name + ": ");
    if (at == std::string::npos) return "(none)";
    at += name.size() + 4;
    return answer_.substr(at, answer_.find("\r\n", at) - at);
  }

private:
  int fd_;
  bool connected_ = false;
  std::string answer_;
};

class ServeTest : public ::testing::Test {
protected:
  void SetUp() override { open(); }

  void open(HttpView::Options options = {}) {
    client.reset();
    view = std::make_unique<HttpView>(std::move(options));
    view->setReceiver([this](std::string m) {
      std::lock_guard lock(mutex);
      received.push_back(std::move(m));
    });
    ASSERT_TRUE(view->start());
    client = std::make_unique<httplib::Client>("127.0.0.1", view->port());
  }

  std::string token() const { return tokenOf(*view); }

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

  std::size_t receivedCount() {
    std::lock_guard lock(mutex);
    return received.size();
  }

  std::unique_ptr<HttpView> view;
  std::unique_ptr<httplib::Client> client;
  std::mutex mutex;
  std::vector<std::string> received;
};

TEST_F(ServeTest, RefusesRequestsWithoutTheTokenOrWithAForeignHost) {
  EXPECT_EQ(client->Get("/?token=wrong")->status, 403);
  EXPECT_EQ(client->Get("/", {{"Cookie", "vx_session="}})->status, 403);
  EXPECT_EQ(client->Get("/styles.css")->status, 403);
  EXPECT_EQ(client->Post("/__view/send", "{\"t\":\"hello\"}", "text/plain")->status, 403);

  std::string cookie = login();
  httplib::Headers foreign = {{"Cookie", cookie},
                              {"Host", "evil.example:" + std::to_string(view->port())}};
  EXPECT_EQ(client->Get("/", foreign)->status, 403);
  httplib::Headers crossOrigin = {{"Cookie", cookie}, {"Origin", "http://evil.example"}};
  EXPECT_EQ(client->Post("/__view/send", crossOrigin, "{}", "text/plain")->status, 403);
  std::lock_guard lock(mutex);
  EXPECT_TRUE(received.empty());
}

TEST_F(ServeTest, WithoutTheCookieAPageSaysWhereTheAddressIs) {
  auto res = client->Get("/orders");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 403);
  EXPECT_EQ(res->get_header_value("Content-Type"), "text/html; charset=utf-8");
  EXPECT_EQ(res->body.rfind("<!doctype html>", 0), 0u);
  EXPECT_NE(res->body.find("printed in the terminal where it runs"), std::string::npos);
  EXPECT_NE(res->body.find("<code>vendrix --serve</code>"), std::string::npos);
  EXPECT_NE(res->body.find("http://127.0.0.1:" + std::to_string(view->port()) + "/?token=…"),
            std::string::npos);
  EXPECT_EQ(res->body.find(token()), std::string::npos);
  EXPECT_EQ(res->get_header_value("Set-Cookie"), "");
}

TEST_F(ServeTest, TheManifestAndTheIconNeedNoCookie) {
  // Browsers fetch the manifest without credentials; neither file holds anything of the shop.
  auto manifest = client->Get("/manifest.json");
  ASSERT_TRUE(manifest);
  EXPECT_EQ(manifest->status, 200);
  EXPECT_EQ(nlohmann::json::parse(manifest->body)["short_name"], "Vendrix");
  EXPECT_EQ(client->Get("/favicon.ico")->status, 200);
  EXPECT_EQ(client->Get("/favicon.ico", {{"Host", "evil.example"}})->status, 403);
}

TEST_F(ServeTest, TheTokenIsSpentByTheFirstExchange) {
  std::string cookie = login();
  auto again = client->Get("/?token=" + token());
  ASSERT_TRUE(again);
  EXPECT_EQ(again->status, 403);
  EXPECT_FALSE(again->has_header("Set-Cookie"));
  EXPECT_EQ(client->Get("/", {{"Cookie", cookie}})->status, 200);
  EXPECT_EQ(client->Get("/", {{"Cookie", "vx_session=" + token()}})->status, 403);

  // The browser that holds the session opens the printed address again: it only loses the token.
  auto reopened = client->Get("/orders?token=" + token(), {{"Cookie", cookie}});
  ASSERT_TRUE(reopened);
  EXPECT_EQ(reopened->status, 303);
  EXPECT_EQ(reopened->get_header_value("Location"), "/orders");
  EXPECT_FALSE(reopened->has_header("Set-Cookie"));
}

TEST_F(ServeTest, OfExchangesAtTheSameTimeOneGetsTheCookie) {
  std::atomic<int> admitted = 0;
  std::atomic<int> refused = 0;
  std::vector<std::thread> browsers;
  for (int i = 0; i < 8; ++i) {
    browsers.emplace_back([&] {
      httplib::Client own("127.0.0.1", view->port());
      auto res = own.Get("/?token=" + token());
      if (res && res->status == 303 && res->has_header("Set-Cookie")) ++admitted;
      if (res && res->status == 403) ++refused;
    });
  }
  for (auto& b : browsers)
    b.join();
  EXPECT_EQ(admitted, 1);
  EXPECT_EQ(refused, 7);
}

TEST_F(ServeTest, TheExchangeLeadsOnlyToACleanPathOfTheApp) {
  struct Case {
    std::string target; // before "token=…"
    std::string location;
  };
  const Case cases[] = {
      {"/order/65a1?tab=items&", "/order/65a1?tab=items"},
      {"/(app)/(tabs)/orders?", "/(app)/(tabs)/orders"},
      {"/?next=%09x&", "/?next=%09x"}, // a query value travels encoded
      {"//evil.example/x?", "/"},
      {"/%09/127.0.0.2:9/?", "/"}, // browsers drop the tab and read "//127.0.0.2:9/"
      {"/%0a/127.0.0.2:9/?", "/"},
      {"/%0d%0a/127.0.0.2:9/?", "/"},
      {"/%5c127.0.0.2:9/?", "/"}, // "\" is "/" to a browser
      {"/\\127.0.0.2:9/?", "/"},
      {"/a%20b?", "/"},
      {"/%2f127.0.0.2:9/?", "/"},
      {"/missing.js?", "/"},
  };
  for (const auto& c : cases) {
    HttpView::Options light;
    light.workers = 2;
    open(light);
    // On a raw socket: the HTTP client would decode the Location it reads.
    RawClient browser(view->port());
    ASSERT_TRUE(browser.send("GET " + c.target + "token=" + token() +
                             " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(view->port()) +
                             "\r\n\r\n"));
    ASSERT_TRUE(browser.closedByServer()) << c.target;
    EXPECT_EQ(browser.header("Location"), c.location) << c.target;
    EXPECT_NE(browser.header("Set-Cookie"), "(none)") << c.target;
  }
}

TEST_F(ServeTest, NoAnswerMayBeFramed) {
  std::string cookie = login();
  httplib::Headers auth = {{"Cookie", cookie}};
  std::vector<httplib::Result> answers;
  answers.push_back(client->Get("/", auth));
  answers.push_back(client->Get("/glue.js", auth));
  answers.push_back(client->Get("/missing.js", auth));
  answers.push_back(client->Get("/"));
  answers.push_back(client->Get("/manifest.json"));
  answers.push_back(client->Get("/?token=" + token(), auth));
  answers.push_back(client->Get("/__view/stream", auth));
  for (const auto& res : answers) {
    ASSERT_TRUE(res);
    EXPECT_EQ(res->get_header_value("X-Frame-Options"), "DENY") << res->status;
    EXPECT_NE(res->get_header_value("Content-Security-Policy").find("frame-ancestors 'none'"),
              std::string::npos)
        << res->status;
    EXPECT_EQ(res->get_header_value("X-Content-Type-Options"), "nosniff") << res->status;
  }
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

TEST_F(ServeTest, ThePageMayShowImagesFromTheBackendsOrigin) {
  for (const char* backend :
       {"http://127.0.0.1:43117/api/v1", "http://127.0.0.1:1; script-src *"}) {
    HttpView::Options options;
    options.backendUrl = backend;
    open(options);
    web::ContentPolicy policy(backend);
    httplib::Headers auth = {{"Cookie", login()}};
    auto document = client->Get("/orders", auth);
    ASSERT_TRUE(document);
    EXPECT_EQ(document->get_header_value("Content-Security-Policy"), policy.header());
    EXPECT_NE(document->body.find("content=\"" + policy.meta() + "\""), std::string::npos);
  }
  EXPECT_NE(
      web::ContentPolicy("http://127.0.0.1:43117/api/v1").meta().find("http://127.0.0.1:43117;"),
      std::string::npos);
  EXPECT_EQ(web::ContentPolicy("http://127.0.0.1:1; script-src *").meta(),
            web::ContentPolicy::base());
}

TEST_F(ServeTest, ListensOnLoopbackOnlyAt127001) {
  httplib::Client other("127.0.0.2", view->port());
  other.set_connection_timeout(1, 0);
  EXPECT_FALSE(other.Get("/"));
}

// Reads the event stream on a thread of its own, as the page does.
class StreamReader {
public:
  StreamReader(int port, httplib::Headers headers)
      : client_("127.0.0.1", port), thread_([this, headers] {
          client_.set_read_timeout(30, 0);
          client_.Get("/__view/stream", headers, [this](const char* data, std::size_t n) {
            std::lock_guard lock(mutex_);
            text_.append(data, n);
            changed_.notify_all();
            return !closing_;
          });
          std::lock_guard lock(mutex_);
          ended_ = true;
          changed_.notify_all();
        }) {}
  ~StreamReader() {
    {
      std::lock_guard lock(mutex_);
      closing_ = true;
    }
    client_.stop();
    thread_.join();
  }

  // Waits until the stream has carried `count` messages; false if it ended first.
  bool waitForMessages(std::size_t count) {
    std::unique_lock lock(mutex_);
    // Only a bound on a failing test.
    changed_.wait_for(lock, std::chrono::seconds(10),
                      [&] { return ended_ || messages() >= count; });
    return messages() >= count;
  }
  std::string text() {
    std::lock_guard lock(mutex_);
    return text_;
  }

private:
  std::size_t messages() const {
    std::size_t n = 0;
    for (std::size_t at = 0; (at = text_.find("data: ", at)) != std::string::npos; ++at)
      ++n;
    return n;
  }

  httplib::Client client_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::string text_;
  bool ended_ = false;
  bool closing_ = false;
  std::thread thread_;
};

TEST_F(ServeTest, CarriesMessagesBothWays) {
  std::string cookie = login();
  httplib::Headers auth = {{"Cookie", cookie}};
  auto posted = client->Post("/__view/send", auth, R"({"t":"hello","path":"/"})", "text/plain");
  ASSERT_TRUE(posted);
  EXPECT_EQ(posted->status, 204);
  {
    std::lock_guard lock(mutex);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(nlohmann::json::parse(received[0])["path"], "/");
  }
  view->send(R"({"t":"render","seq":1})");
  StreamReader stream(view->port(), pageStream(cookie));
  ASSERT_TRUE(stream.waitForMessages(1));
  EXPECT_EQ(stream.text(), "data: {\"t\":\"render\",\"seq\":1}\n\n");
}

TEST_F(ServeTest, OnlyThePageItselfOpensOrEndsTheEventStream) {
  std::string cookie = login();
  StreamReader page(view->port(), pageStream(cookie));
  view->send(R"({"t":"render","seq":1})");
  ASSERT_TRUE(page.waitForMessages(1));

  // Another local page's <img>, <iframe> or fetch of the stream, and a browser that sends no
  // fetch metadata: the cookie goes along, the stream does not open.
  const std::vector<httplib::Headers> strangers = {
      {{"Sec-Fetch-Site", "same-site"}, {"Sec-Fetch-Mode", "no-cors"}, {"Sec-Fetch-Dest", "image"}},
      {{"Sec-Fetch-Site", "same-site"},
       {"Sec-Fetch-Mode", "navigate"},
       {"Sec-Fetch-Dest", "iframe"}},
      {{"Sec-Fetch-Site", "cross-site"}, {"Sec-Fetch-Mode", "cors"}, {"Sec-Fetch-Dest", "empty"}},
      {{"Sec-Fetch-Site", "same-origin"},
       {"Sec-Fetch-Mode", "no-cors"},
       {"Sec-Fetch-Dest", "image"}},
      {{"Sec-Fetch-Site", "none"}, {"Sec-Fetch-Mode", "navigate"}, {"Sec-Fetch-Dest", "document"}},
      {},
  };
  for (auto headers : strangers) {
    headers.emplace("Cookie", cookie);
    auto res = client->Get("/__view/stream", headers);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 403);
    EXPECT_EQ(res->get_header_value("Content-Type").rfind("text/plain", 0), 0u);
  }

  view->send(R"({"t":"effect","seq":2})");
  ASSERT_TRUE(page.waitForMessages(2)) << "the page's stream was ended";
  EXPECT_NE(page.text().find(R"({"t":"effect","seq":2})"), std::string::npos);
}

TEST_F(ServeTest, RequestsAnotherSitesPageMakesAreRefused) {
  std::string cookie = login();
  // A page on another port of 127.0.0.1 is the same site: its requests carry the cookie.
  httplib::Headers image = {{"Cookie", cookie},
                            {"Sec-Fetch-Site", "same-site"},
                            {"Sec-Fetch-Mode", "no-cors"},
                            {"Sec-Fetch-Dest", "image"}};
  EXPECT_EQ(client->Get("/", image)->status, 403);
  EXPECT_EQ(client->Post("/__view/send", image, R"({"t":"hello"})", "text/plain")->status, 403);
  // A link from such a page opens the app in its own window.
  httplib::Headers link = {{"Cookie", cookie},
                           {"Sec-Fetch-Site", "same-site"},
                           {"Sec-Fetch-Mode", "navigate"},
                           {"Sec-Fetch-Dest", "document"}};
  EXPECT_EQ(client->Get("/orders", link)->status, 200);
  EXPECT_EQ(receivedCount(), 0u);
}

TEST_F(ServeTest, AMessageMustBeAnObjectWithAStringType) {
  httplib::Headers auth = {{"Cookie", login()}};
  for (const char* body : {R"({"t":1})", R"({"t":null})", R"({"t":["hello"]})", "{}", "[]",
                           R"("hello")", "not json", ""}) {
    auto res = client->Post("/__view/send", auth, body, "text/plain");
    ASSERT_TRUE(res) << body;
    EXPECT_EQ(res->status, 400) << body;
  }
  EXPECT_EQ(receivedCount(), 0u);
  EXPECT_EQ(client->Post("/__view/send", auth, R"({"t":"event"})", "text/plain")->status, 204);
  EXPECT_EQ(receivedCount(), 1u);
}

TEST_F(ServeTest, AMessageIsAtMost2MiBWhateverItsTransferEncoding) {
  const std::string cookie = login();
  httplib::Headers auth = {{"Cookie", cookie}};
  // A JSON message of 3 MiB: its string padded with spaces.
  const std::string big = R"({"t":"event","v":")" + std::string(3 << 20, ' ') + R"("})";
  const std::string fits = R"({"t":"event","v":")" + std::string(1 << 20, ' ') + R"("})";

  auto chunked = [&](const std::string& body) {
    return client->Post(
        "/__view/send", auth,
        [&body](std::size_t offset, httplib::DataSink& sink) {
          if (offset < body.size()) {
            std::size_t n = std::min<std::size_t>(64 * 1024, body.size() - offset);
            return sink.write(body.data() + offset, n);
          }
          sink.done();
          return true;
        },
        "text/plain");
  };
  // The server stops reading at the limit; the client may see the answer or the connection go.
  auto refused = [](const httplib::Result& res) { return !res || res->status == 413; };
  EXPECT_TRUE(refused(chunked(big)));
  EXPECT_TRUE(refused(client->Post("/__view/send", auth, big, "text/plain")));
  httplib::Client compressing("127.0.0.1", view->port());
  compressing.set_compress(true); // 3 MiB of spaces arrive as a few KiB of gzip
  EXPECT_TRUE(refused(compressing.Post("/__view/send", auth, big, "text/plain")));
  // Routes without a body read none.
  auto getWithBody = client->Get("/", {{"Cookie", cookie}, {"Transfer-Encoding", "chunked"}});
  EXPECT_TRUE(!getWithBody || getWithBody->status == 413);
  EXPECT_EQ(receivedCount(), 0u);

  auto fitting = chunked(fits);
  ASSERT_TRUE(fitting);
  EXPECT_EQ(fitting->status, 204);
  ASSERT_EQ(receivedCount(), 1u);
  std::lock_guard lock(mutex);
  EXPECT_EQ(received[0], fits);
}

TEST_F(ServeTest, StrangersWhoNeverFinishTheirRequestLeaveThePageServedAndAreDropped) {
  // A bound far beyond the test: the strangers hang for as long as the page is asked.
  HttpView::Options patient;
  patient.requestTimeoutMs = 60000;
  open(patient);
  httplib::Headers auth = {{"Cookie", login()}};
  const std::string partial =
      "GET / HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(view->port()) + "\r\nUser-Agent: slow";
  std::vector<std::unique_ptr<RawClient>> strangers;
  for (int i = 0; i < 30; ++i) {
    strangers.push_back(std::make_unique<RawClient>(view->port()));
    ASSERT_TRUE(strangers.back()->send(partial));
  }
  httplib::Client page("127.0.0.1", view->port());
  page.set_read_timeout(5, 0); // only a bound on a failing test
  for (int i = 0; i < 3; ++i) {
    auto document = page.Get("/", auth);
    ASSERT_TRUE(document) << "the page got no answer while strangers hang";
    EXPECT_EQ(document->status, 200);
    auto posted = page.Post("/__view/send", auth, R"({"t":"hello"})", "text/plain");
    ASSERT_TRUE(posted);
    EXPECT_EQ(posted->status, 204);
  }
  for (auto& s : strangers)
    EXPECT_TRUE(s->hanging());
  strangers.clear();
  // With a short bound they are dropped, and the page is still served.
  HttpView::Options brief;
  brief.requestTimeoutMs = 50;
  open(brief);
  auth = {{"Cookie", login()}};
  for (int i = 0; i < 30; ++i) {
    strangers.push_back(std::make_unique<RawClient>(view->port()));
    ASSERT_TRUE(strangers.back()->send(partial));
  }
  for (auto& s : strangers)
    EXPECT_TRUE(s->closedByServer());
  auto after = client->Get("/", auth);
  ASSERT_TRUE(after);
  EXPECT_EQ(after->status, 200);
}

} // namespace
} // namespace vx::host
