#pragma once

#include "ui/runtime/view.h"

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
// every request without the session cookie, which only the printed URL's random token can
// obtain (exchanged once for an HttpOnly, SameSite=Strict cookie).
class HttpView final : public ui::View {
public:
  struct Options {
    int port = 0; // 0: any free port
    // Holds every message back this long before the page gets it (browser tests of typing
    // under render latency).
    int latencyMs = 0;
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
  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  int port_ = 0;
  std::string token_;
  std::string cookie_;
  std::shared_ptr<Outbox> outbox_;
};

// Random text for tokens: 32 bytes from the system's cryptographic source, as hex.
std::string randomToken();
// Compares secrets in time independent of where they differ.
bool sameSecret(std::string_view a, std::string_view b);

} // namespace vx::host
