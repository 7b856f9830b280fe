#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace vx::sandbox {

// Wall-clock milliseconds since the Unix epoch. Every time-based rule of the sandbox (code and
// token expiry, payment delays, tax receipts) reads this, so tests can move time by hand.
using WallClock = std::function<std::int64_t()>;
using LogSink = std::function<void(const std::string& line)>;

// How a simulated payment prompt ends. The outcome applies once both thresholds are reached:
// `afterPolls` payment-status polls and `afterMs` on the sandbox clock since the prompt was sent.
// With both at 0 a Paid or Failed outcome is the checkout's own answer.
struct PaymentOutcome {
  enum class Kind { Paid, Failed, Pending };
  Kind kind = Kind::Paid;
  int afterPolls = 0;
  std::int64_t afterMs = 0;
  std::string reason; // failure reason reported for Failed

  static PaymentOutcome paidAtOnce() { return {}; }
  static PaymentOutcome paidAfterPolls(int polls) { return {Kind::Paid, polls, 0, {}}; }
  static PaymentOutcome paidAfterMs(std::int64_t ms) { return {Kind::Paid, 0, ms, {}}; }
  static PaymentOutcome failedAfterPolls(int polls, std::string reason) {
    return {Kind::Failed, polls, 0, std::move(reason)};
  }
  static PaymentOutcome pending() { return {Kind::Pending, 0, 0, {}}; }
};

struct SandboxOptions {
  std::string dataPath;     // SQLite file; empty keeps everything in memory
  bool seed = true;         // seed the demo shop into an empty store
  WallClock clock;          // empty: the system clock
  LogSink log;              // empty: standard error; called from the server's threads
  std::string tokenSecret;  // empty: a random secret kept in the store's settings
  std::string demoPassword; // empty: a fresh random password on every start
  std::int64_t tokenLifetimeMs = 30LL * 24 * 3600 * 1000;
  std::int64_t challengeLifetimeMs = 10 * 60 * 1000; // a login challenge, and each code
  int resendAfterSeconds = 30;
  int passwordIterations = 210000;  // PBKDF2-HMAC-SHA256 rounds for new password hashes
  std::int64_t etimsDelayMs = 5000; // from payment to the tax receipt being issued
  int pullPageSize = 100;
  PaymentOutcome mpesa = PaymentOutcome::paidAfterMs(4000);
  PaymentOutcome card = PaymentOutcome::paidAfterMs(8000);
  std::string publicBaseUrl = "https://vendrix.invalid"; // invitation and receipt links
  bool backgroundTicks = true; // apply due time-based work once a second, not only on requests
};

struct SandboxCounts {
  // Backend requests (not the test controls), counted as they arrive: unlike the log, whose line
  // is written after the answer, this never lags behind what a client has seen answered.
  int requests = 0;
  int ordersCreated = 0;
  int pushRequests = 0;
  int mutationsReceived = 0;
  int pullRequests = 0;
  int streamClients = 0; // change streams open right now
};

struct DemoCredentials {
  std::string email;
  std::string password;
  std::string sellerId;
};

class Core;
class Runner;

// A local stand-in for the Vendrix backend: the HTTP API under /api/v1 on 127.0.0.1, plus test
// controls under /__sandbox that need the control token. Safe to use from any thread.
class Sandbox {
public:
  explicit Sandbox(SandboxOptions options = {});
  ~Sandbox();
  Sandbox(const Sandbox&) = delete;
  Sandbox& operator=(const Sandbox&) = delete;

  // Opens the store (seeding it when empty and asked to), binds 127.0.0.1:port (0 picks a free
  // port) and serves on background threads. False with error() when anything fails.
  bool start(int port = 0);
  void stop();
  const std::string& error() const { return error_; }

  int port() const { return port_; }
  std::string url() const;     // http://127.0.0.1:<port>
  std::string baseUrl() const; // url() + "/api/v1", the interface's base URL setting
  const std::string& controlToken() const;
  DemoCredentials demoCredentials() const;

  // Faults. A route is a path below /api/v1, optionally preceded by a method and a space
  // ("POST /sync/push"); a trailing "*" matches any path with that prefix.
  void addLatency(const std::string& route, std::chrono::milliseconds delay);
  void failNext(const std::string& route, int count, int status, std::string error = {});
  void dropNext(const std::string& route, int count); // close the connection without answering
  void clearFaults(); // requests waiting out a latency go on at once
  // Waits (at most `bound`) until `count` requests wait out a latency at the same time.
  bool awaitDelayed(std::size_t count, std::chrono::milliseconds bound);
  void endChangeStreams(); // ends every open change stream; clients may reconnect

  void setMpesaOutcome(PaymentOutcome outcome); // applies to prompts sent from now on
  void setCardOutcome(PaymentOutcome outcome);

  // The last one-time code sent to the address (sign-in, e-mail verification or reset).
  std::optional<std::string> lastSignInCode(const std::string& email) const;
  SandboxCounts counts() const;
  // Applies time-based changes that are due on the sandbox clock (payments, tax receipts).
  void runDueWork();

private:
  std::unique_ptr<Core> core_;
  std::unique_ptr<Runner> runner_;
  std::string error_;
  int port_ = 0;
};

} // namespace vx::sandbox
