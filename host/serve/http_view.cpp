#include "host/serve/http_view.h"

#include "host/serve/refusal_page.h"
#include "ui/runtime/log.h"
#include "ui/runtime/route_table.h"
#include "ui/web/assets.h"

#include <algorithm>
#include <charconv>
#include <httplib.h>
#include <limits>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <sys/random.h>
#include <sys/socket.h>

namespace vx::host {

namespace {
constexpr const char* kCookieName = "vx_session";
constexpr const char* kSendPath = "/__view/send";
constexpr const char* kStreamPath = "/__view/stream";
constexpr std::size_t kMaxMessageBytes = 2 * 1024 * 1024;

std::string cookieFrom(const httplib::Request& req) {
  std::string header = req.get_header_value("Cookie");
  std::string wanted = std::string(kCookieName) + "=";
  std::size_t pos = 0;
  while (pos < header.size()) {
    while (pos < header.size() && (header[pos] == ' ' || header[pos] == ';'))
      ++pos;
    std::size_t end = header.find(';', pos);
    std::string part = header.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
    if (part.rfind(wanted, 0) == 0) return part.substr(wanted.size());
    if (end == std::string::npos) break;
    pos = end + 1;
  }
  return "";
}

httplib::Server::HandlerResponse refuse(httplib::Response& res, int status, std::string text) {
  res.status = status;
  res.set_content(std::move(text), "text/plain; charset=utf-8");
  return httplib::Server::HandlerResponse::Handled;
}

// Files that browsers fetch without credentials (the manifest) or that hold nothing (the
// icon): served to anyone who names this server in the Host header.
bool isPublicAsset(const std::string& path) {
  return path == "/manifest.json" || path == "/favicon.ico";
}

// The Content-Length, or 0 when there is none; a value that is not a number counts as too long.
std::uint64_t declaredLength(const httplib::Request& req) {
  if (!req.has_header("Content-Length")) return 0;
  const std::string value = req.get_header_value("Content-Length");
  std::uint64_t length = 0;
  auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), length);
  if (error != std::errc() || end != value.data() + value.size())
    return std::numeric_limits<std::uint64_t>::max();
  return length;
}

bool hasBody(const httplib::Request& req) {
  return req.has_header("Transfer-Encoding") ||
         (req.has_header("Content-Length") && req.get_header_value("Content-Length") != "0");
}

// A request another site's page made, other than opening this app in a window of its own: a
// page on another port of 127.0.0.1 is the same site, so it gets the SameSite cookie sent with
// an image, a script or a form. Browsers that send no fetch metadata are let through here (the
// Host, Origin and framing checks still hold).
bool fromAnotherSite(const httplib::Request& req) {
  const std::string site = req.get_header_value("Sec-Fetch-Site");
  if (site.empty() || site == "same-origin" || site == "none") return false;
  const bool topLevelNavigation = req.get_header_value("Sec-Fetch-Mode") == "navigate" &&
                                  req.get_header_value("Sec-Fetch-Dest") == "document";
  return !topLevelNavigation;
}

// The page's own EventSource: same origin, a CORS-mode fetch. Anything else (an image, a
// frame, a navigation, a browser that says nothing) could otherwise take the stream over and end
// the page's.
bool fromThePage(const httplib::Request& req) {
  const std::string mode = req.get_header_value("Sec-Fetch-Mode");
  return req.get_header_value("Sec-Fetch-Site") == "same-origin" &&
         (mode == "cors" || mode == "same-origin");
}

bool isPathChar(unsigned char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  return std::string_view("-._~!$&'()*+,;=:@/").find(static_cast<char>(c)) !=
         std::string_view::npos;
}

// Where the token exchange sends the browser: the path it asked for when that is plainly a path
// of this app, else "/". Browsers drop tabs and line breaks from a Location and read "\" as "/",
// so "/\t/host" or "/\host" would lead to another host: only the characters of a plain path are
// kept, with no "//" at its start, and it must name a route or a file of the page.
std::string landingPath(const std::string& path) {
  if (path.size() < 1 || path[0] != '/' || (path.size() > 1 && path[1] == '/')) return "/";
  for (unsigned char c : path)
    if (!isPathChar(c)) return "/";
  return web::findAsset(path) ? path : "/";
}

// The landing path with the request's query parameters less the token (a deep link keeps them).
std::string landing(const httplib::Request& req) {
  std::string location = landingPath(req.path);
  char separator = '?';
  for (const auto& [key, value] : req.params) {
    if (key == "token") continue;
    location += separator + ui::percentEncode(key) + "=" + ui::percentEncode(value);
    separator = '&';
  }
  return location;
}

bool hasStringType(const nlohmann::json& message) {
  if (!message.is_object()) return false;
  auto t = message.find("t");
  return t != message.end() && t->is_string();
}
} // namespace

std::string randomToken() {
  unsigned char bytes[32];
  std::size_t got = 0;
  while (got < sizeof bytes) {
    ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error("no system random source");
    }
    got += static_cast<std::size_t>(n);
  }
  static const char* hex = "0123456789abcdef";
  std::string out;
  for (unsigned char b : bytes) {
    out += hex[b >> 4];
    out += hex[b & 15];
  }
  return out;
}

bool sameSecret(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  unsigned char diff = 0;
  for (std::size_t i = 0; i < a.size(); ++i)
    diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  return diff == 0;
}

// Messages for the page, handed to whichever event stream is the page's current one.
struct HttpView::Outbox {
  std::mutex mutex;
  std::condition_variable wake;
  struct Message {
    std::chrono::steady_clock::time_point due;
    std::string text;
  };
  std::deque<Message> messages;
  std::uint64_t stream = 0; // a newer page's stream ends the older one
  bool stopping = false;
};

HttpView::HttpView() : HttpView(Options{}) {
}

HttpView::HttpView(Options options)
    : options_(std::move(options)), policy_(options_.backendUrl),
      server_(std::make_unique<httplib::Server>()), token_(randomToken()),
      outbox_(std::make_shared<Outbox>()) {
  routes();
}

HttpView::~HttpView() {
  stop();
}

bool HttpView::start() {
  server_->set_socket_options([this](int sock) {
    httplib::default_socket_options(sock);
    listening_ = sock;
  });
  if (options_.port > 0) {
    if (!server_->bind_to_port("127.0.0.1", options_.port)) return false;
    port_ = options_.port;
  } else {
    port_ = server_->bind_to_any_port("127.0.0.1");
    if (port_ <= 0) return false;
  }
  // The library listens with a backlog of 5: a browser that opens more connections at once
  // would see the others dropped and tried again a second later. Listening again sets the
  // backlog anew.
  if (listening_ >= 0) ::listen(listening_, SOMAXCONN);
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  // A stop() that came before the server loop started would be lost and the join would hang.
  for (int i = 0; i < 5000 && !server_->is_running(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return server_->is_running();
}

void HttpView::stop() {
  {
    std::lock_guard lock(outbox_->mutex);
    outbox_->stopping = true;
  }
  outbox_->wake.notify_all();
  if (server_) server_->stop();
  if (thread_.joinable()) thread_.join();
}

std::string HttpView::url() const {
  return "http://127.0.0.1:" + std::to_string(port_) + "/?token=" + token_;
}

void HttpView::send(std::string message) {
  {
    std::lock_guard lock(outbox_->mutex);
    auto due = std::chrono::steady_clock::now() + std::chrono::milliseconds(options_.latencyMs);
    outbox_->messages.push_back({due, std::move(message)});
  }
  outbox_->wake.notify_all();
}

void HttpView::routes() {
  server_->set_payload_max_length(kMaxMessageBytes);
  // One request per connection: a connection is then held only while its one request arrives
  // (bounded below) and is answered, and a refused body is never read as the next request.
  server_->set_keep_alive_max_count(1);
  const auto timeout = std::chrono::milliseconds(std::max(1, options_.requestTimeoutMs));
  server_->set_read_timeout(timeout);
  // (The wait for the first byte is counted in whole seconds.)
  server_->set_keep_alive_timeout(std::chrono::ceil<std::chrono::seconds>(timeout).count());
  const auto workers = static_cast<std::size_t>(std::max(1, options_.workers));
  server_->new_task_queue = [workers] { return new httplib::ThreadPool(workers); };

  // Every request: the Host must be ours (no DNS rebinding), no other site's page may make it,
  // and the caller must hold the session cookie, which only the printed token buys, once.
  server_->set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
    const std::string host = req.get_header_value("Host");
    const std::string port = std::to_string(port_);
    if (host != "127.0.0.1:" + port && host != "localhost:" + port)
      return refuse(res, 403, "Forbidden");
    const std::string origin = req.get_header_value("Origin");
    if (!origin.empty() && origin != "http://127.0.0.1:" + port &&
        origin != "http://localhost:" + port)
      return refuse(res, 403, "Forbidden");
    if (fromAnotherSite(req)) return refuse(res, 403, "Forbidden");
    // Only the message route reads a body (up to its limit); anywhere else a body would be read
    // whole, however long, before the route is found.
    if (hasBody(req) && !(req.method == "POST" && req.path == kSendPath))
      return refuse(res, 413, "This address takes no request body");
    const bool fetching = req.method == "GET" || req.method == "HEAD";
    if (fetching && isPublicAsset(req.path)) return httplib::Server::HandlerResponse::Unhandled;

    const std::string cookie = cookieFrom(req);
    const bool offersToken = req.method == "GET" && req.has_param("token");
    std::lock_guard lock(sessionMutex_);
    if (!cookie_.empty() && sameSecret(cookie, cookie_)) {
      if (!offersToken) return httplib::Server::HandlerResponse::Unhandled;
      // The printed address opened again in the browser that holds the session.
      res.status = 303;
      res.set_header("Location", landing(req));
      return httplib::Server::HandlerResponse::Handled;
    }
    if (offersToken && !tokenSpent_ && sameSecret(req.get_param_value("token"), token_)) {
      tokenSpent_ = true;
      cookie_ = randomToken();
      res.status = 303;
      res.set_header("Set-Cookie", std::string(kCookieName) + "=" + cookie_ +
                                       "; HttpOnly; SameSite=Strict; Path=/");
      res.set_header("Location", landing(req));
      return httplib::Server::HandlerResponse::Handled;
    }
    if (!fetching) return refuse(res, 403, "Forbidden");
    res.status = 403;
    res.set_content(refusalPage(port_), "text/html; charset=utf-8");
    return httplib::Server::HandlerResponse::Handled;
  });

  // Every answer, refusals and redirects included.
  server_->set_post_routing_handler([this](const httplib::Request&, httplib::Response& res) {
    res.set_header("Content-Security-Policy", policy_.header());
    res.set_header("X-Frame-Options", "DENY");
    res.set_header("X-Content-Type-Options", "nosniff");
    res.set_header("Referrer-Policy", "no-referrer");
    res.set_header("Cache-Control", "no-store");
  });

  server_->Post(kSendPath, [this](const httplib::Request& req, httplib::Response& res,
                                  const httplib::ContentReader& read) {
    if (req.is_multipart_form_data()) {
      refuse(res, 415, "Send the message as text");
      return;
    }
    // A declared length over the limit is refused unread (the connection closes with the
    // answer). Otherwise the limit is counted here, on what arrives, whatever the transfer or
    // content encoding.
    if (declaredLength(req) > kMaxMessageBytes) {
      refuse(res, 413, "The message is larger than 2 MiB");
      return;
    }
    std::string body;
    bool tooLarge = false;
    bool whole = read([&](const char* data, std::size_t length) {
      if (length > kMaxMessageBytes - body.size()) {
        tooLarge = true;
        return false;
      }
      body.append(data, length);
      return true;
    });
    if (!whole) {
      refuse(res, tooLarge ? 413 : 400,
             tooLarge ? "The message is larger than 2 MiB" : "The message did not arrive whole");
      return;
    }
    auto message = nlohmann::json::parse(body, nullptr, false);
    if (!hasStringType(message)) {
      refuse(res, 400, "A message is a JSON object with a string \"t\"");
      return;
    }
    // The page reloaded: what was queued for the old page is of no use to the new one.
    if (message["t"] == "hello") {
      std::lock_guard lock(outbox_->mutex);
      outbox_->messages.clear();
    }
    deliver(std::move(body));
    res.status = 204;
  });

  server_->Get(kStreamPath, [this](const httplib::Request& req, httplib::Response& res) {
    if (!fromThePage(req)) {
      refuse(res, 403, "The event stream is the page's own");
      return;
    }
    std::uint64_t stream;
    {
      std::lock_guard lock(outbox_->mutex);
      stream = ++outbox_->stream;
    }
    outbox_->wake.notify_all();
    auto outbox = outbox_;
    res.set_chunked_content_provider(
        "text/event-stream", [outbox, stream](std::size_t, httplib::DataSink& sink) {
          std::unique_lock lock(outbox->mutex);
          auto ready = [&] {
            return outbox->stopping || outbox->stream != stream ||
                   (!outbox->messages.empty() &&
                    outbox->messages.front().due <= std::chrono::steady_clock::now());
          };
          auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
          while (!ready() && std::chrono::steady_clock::now() < deadline) {
            auto until = deadline;
            if (!outbox->messages.empty()) until = std::min(until, outbox->messages.front().due);
            outbox->wake.wait_until(lock, until);
          }
          if (outbox->stopping || outbox->stream != stream) {
            sink.done();
            return false;
          }
          std::string chunk;
          auto now = std::chrono::steady_clock::now();
          while (!outbox->messages.empty() && outbox->messages.front().due <= now) {
            chunk += "data: " + outbox->messages.front().text + "\n\n";
            outbox->messages.pop_front();
          }
          if (chunk.empty()) chunk = ": keep-alive\n\n";
          lock.unlock();
          return sink.write(chunk.data(), chunk.size());
        });
  });

  server_->Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
    const web::Asset* asset = web::findAsset(req.path);
    if (!asset) {
      res.status = 404;
      res.set_content("Not found", "text/plain");
      return;
    }
    if (asset->path == "/index.html") {
      res.set_content(policy_.document(web::decompress(*asset)), std::string(asset->mimeType));
    } else if (req.get_header_value("Accept-Encoding").find("br") != std::string::npos) {
      res.set_header("Content-Encoding", "br");
      res.set_content(std::string(asset->compressed()), std::string(asset->mimeType));
    } else {
      res.set_content(web::decompress(*asset), std::string(asset->mimeType));
    }
  });
}

} // namespace vx::host
