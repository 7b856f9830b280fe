#pragma once

#include "ui/runtime/view.h"
#include "ui/web/content_policy.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace httplib {
class Server;
}

namespace vx::host {

// The loopback HTTP viewport (`vendrix --serve`): shows the interface in a real browser.
// It binds 127.0.0.1 only, refuses requests whose Host header is not its own, and refuses
// every request without the session cookie (but for the manifest and the icon, which hold
// nothing). The printed URL's random token buys that cookie once: the first request that
// brings it gets the HttpOnly, SameSite=Strict cookie, and the token is spent.
class HttpView final : public ui::View {
public:
  struct Options {
    int port = 0; // 0: any free port
    // Holds every message back this long before the page gets it (browser tests of typing
    // under render latency).
    int latencyMs = 0;
    // The backend's address: the page may show images from its origin.
    std::string backendUrl;
    // How long a request may take to arrive, between any two of its bytes and before its first
    // one; a connection that stays silent longer is dropped.
    int requestTimeoutMs = 5000;
    // Connections served at once. Every connection carries one request, so a caller that
    // never finishes its request holds one of these for at most requestTimeoutMs; there are
    // enough of them that a crowd of such callers leaves the page's own requests served.
    int workers = 64;
  };

  HttpView();
  explicit HttpView(Options options);
  ~HttpView() override;

  // Binds and starts serving on its own threads; false if the port cannot be bound.
  bool start();
  void stop();
  int port() const { return port_; }
  // The address to open, with the per-run token.
  std::string url() const;

  void send(std::string message) override;

private:
  struct Outbox;
  void routes();

  Options options_;
  web::ContentPolicy policy_;
  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  int port_ = 0;
  int listening_ = -1; // the listening socket, once bound
  std::string token_;
  std::mutex sessionMutex_;
  bool tokenSpent_ = false;
  std::string cookie_; // made when the token is spent
  std::shared_ptr<Outbox> outbox_;
};

// Random text for tokens: 32 bytes from the system's cryptographic source, as hex.
std::string randomToken();
// Compares secrets in time independent of where they differ.
bool sameSecret(std::string_view a, std::string_view b);

} // namespace vx::host
