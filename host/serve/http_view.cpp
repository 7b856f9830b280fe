#include "host/serve/http_view.h"

#include "ui/runtime/log.h"
#include "ui/web/assets.h"

#include <httplib.h>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <sys/random.h>

namespace vx::host {

namespace {
constexpr const char* kCookieName = "vx_session";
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

void forbid(httplib::Response& res) {
  res.status = 403;
  res.set_content("Forbidden", "text/plain");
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
    : options_(options), server_(std::make_unique<httplib::Server>()), token_(randomToken()),
      cookie_(randomToken()), outbox_(std::make_shared<Outbox>()) {
  routes();
}

HttpView::~HttpView() {
  stop();
}

bool HttpView::start() {
  if (options_.port > 0) {
    if (!server_->bind_to_port("127.0.0.1", options_.port)) return false;
    port_ = options_.port;
  } else {
    port_ = server_->bind_to_any_port("127.0.0.1");
    if (port_ <= 0) return false;
  }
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

  // Every request: the Host must be ours (no DNS rebinding), and the caller must hold the
  // session cookie, which only the printed token buys.
  server_->set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
    const std::string host = req.get_header_value("Host");
    const std::string port = std::to_string(port_);
    if (host != "127.0.0.1:" + port && host != "localhost:" + port) {
      forbid(res);
      return httplib::Server::HandlerResponse::Handled;
    }
    const std::string origin = req.get_header_value("Origin");
    if (!origin.empty() && origin != "http://127.0.0.1:" + port &&
        origin != "http://localhost:" + port) {
      forbid(res);
      return httplib::Server::HandlerResponse::Handled;
    }
    if (sameSecret(cookieFrom(req), cookie_)) return httplib::Server::HandlerResponse::Unhandled;
    if (req.method == "GET" && req.has_param("token") &&
        sameSecret(req.get_param_value("token"), token_)) {
      res.status = 303;
      res.set_header("Set-Cookie", std::string(kCookieName) + "=" + cookie_ +
                                       "; HttpOnly; SameSite=Strict; Path=/");
      // Only a path of ours: never a scheme-relative "//elsewhere".
      bool ownPath = req.path.size() >= 1 && req.path[0] == '/' &&
                     (req.path.size() < 2 || (req.path[1] != '/' && req.path[1] != '\\'));
      // The deep link keeps its other query parameters; only the token is dropped.
      std::string location = ownPath ? req.path : "/";
      char separator = '?';
      for (const auto& [key, value] : req.params) {
        if (key == "token") continue;
        location += separator + httplib::detail::encode_query_param(key) + "=" +
                    httplib::detail::encode_query_param(value);
        separator = '&';
      }
      res.set_header("Location", location);
      res.set_header("Referrer-Policy", "no-referrer");
      return httplib::Server::HandlerResponse::Handled;
    }
    forbid(res);
    return httplib::Server::HandlerResponse::Handled;
  });

  server_->Post("/__view/send", [this](const httplib::Request& req, httplib::Response& res) {
    // The page reloaded: what was queued for the old page is of no use to the new one.
    auto message = nlohmann::json::parse(req.body, nullptr, false);
    if (message.is_object() && message.contains("t") && message.at("t") == "hello") {
      std::lock_guard lock(outbox_->mutex);
      outbox_->messages.clear();
    }
    deliver(req.body);
    res.status = 204;
  });

  server_->Get("/__view/stream", [this](const httplib::Request&, httplib::Response& res) {
    std::uint64_t stream;
    {
      std::lock_guard lock(outbox_->mutex);
      stream = ++outbox_->stream;
    }
    outbox_->wake.notify_all();
    res.set_header("Cache-Control", "no-store");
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

  server_->Get(".*", [](const httplib::Request& req, httplib::Response& res) {
    const web::Asset* asset = web::findAsset(req.path);
    if (!asset) {
      res.status = 404;
      res.set_content("Not found", "text/plain");
      return;
    }
    res.set_header("Content-Security-Policy", std::string(web::contentSecurityPolicy()));
    res.set_header("X-Content-Type-Options", "nosniff");
    res.set_header("Referrer-Policy", "no-referrer");
    res.set_header("Cache-Control", "no-store");
    if (req.get_header_value("Accept-Encoding").find("br") != std::string::npos) {
      res.set_header("Content-Encoding", "br");
      res.set_content(std::string(asset->compressed()), std::string(asset->mimeType));
    } else {
      res.set_content(web::decompress(*asset), std::string(asset->mimeType));
    }
  });
}

} // namespace vx::host
