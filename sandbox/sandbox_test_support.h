/*
 * Lets a test drive a live sandbox over HTTP while it controls the time and reads the log. Harness
 * wires its ManualClock and LogLines into the options, starts the sandbox and offers request
 * helpers that add the /api/v1 prefix. Background ticks are off, so advancing the clock applies
 * nothing by itself: due work runs with the next backend request or through runDueWork. A
 * StreamReader borrows its Harness and must be gone before it.
 */
#pragma once

// Shared by the sandbox's tests: a sandbox on an ephemeral loopback port with a hand-moved clock,
// an HTTP client for it, and a reader for its change stream.
#include "sandbox/sandbox.h"
#include "sandbox/seed.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <gtest/gtest.h>
#include <httplib.h>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

namespace vx::sandbox::testing {

using nlohmann::json;

inline constexpr std::int64_t kStartMs = 1765796589000; // 2025-12-15T11:03:09Z
inline constexpr const char* kDemoPassword = "Test-Demo-Pass-1!";
// Bounds for waiting on another thread; a healthy run never comes near them.
inline constexpr auto kDeadline = std::chrono::seconds(10);

class ManualClock {
public:
  std::int64_t now() const { return ms_.load(); }
  void advance(std::int64_t ms) { ms_ += ms; }

private:
  // Atomic because the server's threads read the time while the test moves it.
  std::atomic<std::int64_t> ms_{kStartMs};
};

class LogLines {
public:
  void add(const std::string& line) {
    std::lock_guard lock(mutex_);
    lines_.push_back(line);
  }
  std::vector<std::string> all() const {
    std::lock_guard lock(mutex_);
    return lines_;
  }
  bool contains(const std::string& text) const {
    // all() takes the lock and returns a copy. Locking here as well would deadlock, since
    // std::mutex is not recursive.
    for (const auto& line : all()) {
      if (line.find(text) != std::string::npos) return true;
    }
    return false;
  }

private:
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
};

// No answer gives null. A body that is not JSON gives a discarded value, because parse is told not
// to throw.
inline json bodyOf(const httplib::Result& r) {
  if (!r) return json();
  return json::parse(r->body, nullptr, false);
}

class Harness {
public:
  explicit Harness(SandboxOptions options = {}) : sandbox(withDefaults(std::move(options))) {
    // Records the failure without leaving the constructor, where gtest's fatal assertions cannot
    // be used.
    if (!sandbox.start()) ADD_FAILURE() << "sandbox did not start: " << sandbox.error();
    client = std::make_unique<httplib::Client>("127.0.0.1", sandbox.port());
    client->set_read_timeout(10);
  }

  SandboxOptions withDefaults(SandboxOptions o) {
    // A clock passed in by the test wins, and then moving the harness's own clock has no effect on
    // the sandbox.
    if (!o.clock) o.clock = [this] { return clock.now(); };
    if (!o.log) o.log = [this](const std::string& line) { log.add(line); };
    if (o.demoPassword.empty()) o.demoPassword = kDemoPassword;
    // Unlike the settings above, this one and the next replace whatever the test passed in.
    o.passwordIterations = 1000; // keeps hashing cheap under the sanitizers
    o.backgroundTicks = false;   // time moves only with the test's clock
    return o;
  }

  // An empty token sends no Authorization header at all, which is how a test makes an anonymous
  // call.
  httplib::Headers auth(const std::string& token) const {
    return token.empty() ? httplib::Headers{}
                         : httplib::Headers{{"Authorization", "Bearer " + token}};
  }
  httplib::Result get(const std::string& path, const std::string& token = {}) {
    return client->Get(("/api/v1" + path).c_str(), auth(token));
  }
  httplib::Result post(const std::string& path, const json& body, const std::string& token = {}) {
    return client->Post(("/api/v1" + path).c_str(), auth(token), body.dump(), "application/json");
  }
  httplib::Result put(const std::string& path, const json& body, const std::string& token = {}) {
    return client->Put(("/api/v1" + path).c_str(), auth(token), body.dump(), "application/json");
  }
  httplib::Result patch(const std::string& path, const json& body, const std::string& token = {}) {
    return client->Patch(("/api/v1" + path).c_str(), auth(token), body.dump(), "application/json");
  }
  httplib::Result del(const std::string& path, const std::string& token = {}) {
    return client->Delete(("/api/v1" + path).c_str(), auth(token));
  }

  // The whole sign-in: password, code by e-mail read from the sandbox, verification.
  json signInSession(const std::string& email, const std::string& password = kDemoPassword) {
    json challenge = bodyOf(post("/auth/login", {{"email", email}, {"password", password}}));
    std::string id = challenge.value("challenge_id", "");
    post("/auth/send-login-code", {{"challenge_id", id}, {"channel", "email"}});
    // Stands in for reading the mailbox. Without a code the sign-in cannot go on, and the caller
    // gets null.
    auto code = sandbox.lastSignInCode(email);
    if (!code) return json();
    return bodyOf(post("/auth/verify-login-code", {{"challenge_id", id}, {"code", *code}}));
  }
  std::string signIn(const std::string& email = demo::kOwnerEmail) {
    return signInSession(email).value("token", "");
  }

  // clock and log must stay declared before sandbox: its options capture them, and its destructor
  // still writes a log line while stopping. Members are destroyed in reverse order, so both
  // outlive it.
  ManualClock clock;
  LogLines log;
  Sandbox sandbox;
  std::unique_ptr<httplib::Client> client;
};

// Reads /sync/stream on its own thread and lets the test wait for text to arrive.
class StreamReader {
public:
  StreamReader(Harness& h, const std::string& query) : harness_(h) {
    // Started in the constructor's body because thread_ is declared before the mutex and the text
    // it uses; in the initializer list it could run before they exist. The query is captured by
    // value since the argument may be gone by the time the thread reads it.
    thread_ = std::thread([this, query] {
      httplib::Client c("127.0.0.1", harness_.sandbox.port());
      // Longer than kDeadline, so a quiet stream does not time out while a test is still waiting
      // on it.
      c.set_read_timeout(30);
      auto r = c.Get(("/api/v1/sync/stream" + query).c_str(),
                     [this](const char* data, std::size_t size) {
                       std::lock_guard lock(mutex_);
                       text_.append(data, size);
                       arrived_.notify_all();
                       // Returning false makes httplib give up the request, so text arriving after
                       // close has begun also ends the stream.
                       return !closing_;
                     });
      std::lock_guard lock(mutex_);
      // 0 means still running and -1 means that the request ended without a usable result, as when
      // the reader itself cancels it.
      status_ = r ? r->status : -1;
      finished_ = true;
      arrived_.notify_all();
    });
  }
  ~StreamReader() { close(); }

  // Searches everything received since the start, so text that came before the call matches at
  // once. Returns false after ten seconds without a match.
  bool waitFor(const std::string& needle) {
    std::unique_lock lock(mutex_);
    return arrived_.wait_for(lock, kDeadline,
                             [&] { return text_.find(needle) != std::string::npos; });
  }
  bool waitUntilFinished() {
    std::unique_lock lock(mutex_);
    return arrived_.wait_for(lock, kDeadline, [&] { return finished_; });
  }
  std::string text() {
    std::lock_guard lock(mutex_);
    return text_;
  }
  int status() {
    std::lock_guard lock(mutex_);
    return status_;
  }
  void close() {
    // Makes a second call harmless, as when the destructor follows an explicit close.
    if (!thread_.joinable()) return;
    {
      std::lock_guard lock(mutex_);
      closing_ = true;
    }
    // A stream that connects just after the ending is ended again, until the reader is done.
    auto deadline = std::chrono::steady_clock::now() + kDeadline;
    std::unique_lock lock(mutex_);
    while (!finished_ && std::chrono::steady_clock::now() < deadline) {
      // The lock is let go because the reader thread needs it to take in the last text and to set
      // finished_.
      lock.unlock();
      harness_.sandbox.endChangeStreams();
      lock.lock();
      // Wakes as soon as the reader is done, or after 50 ms to end the streams once more.
      arrived_.wait_for(lock, std::chrono::milliseconds(50), [&] { return finished_; });
    }
    lock.unlock();
    thread_.join();
  }

private:
  Harness& harness_;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::string text_;
  int status_ = 0;
  bool finished_ = false;
  bool closing_ = false;
};

} // namespace vx::sandbox::testing
