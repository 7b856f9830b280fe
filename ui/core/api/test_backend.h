#pragma once

// Test-only: a scripted backend on 127.0.0.1 (an ephemeral port) that records every request and
// answers as the test says. It runs on its own thread; tests wait for answers with loop.settle().

#include <chrono>
#include <condition_variable>
#include <functional>
#include <httplib.h>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace vx::api::testing {

struct RecordedRequest {
  std::string method;
  std::string target; // as sent: encoded path and query
  std::string path;   // decoded path
  httplib::Headers headers;
  httplib::Params params; // decoded query
  std::string body;
  httplib::MultipartFormDataMap files;

  bool hasHeader(const std::string& name) const { return headers.count(name) > 0; }
  std::string header(const std::string& name) const {
    auto it = headers.find(name);
    return it == headers.end() ? std::string() : it->second;
  }
  std::string param(const std::string& name) const {
    auto it = params.find(name);
    return it == params.end() ? std::string() : it->second;
  }
};

class TestBackend {
public:
  using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;

  TestBackend() {
    // One request per connection: no idle keep-alive connection delays stop().
    server_.set_keep_alive_max_count(1);
    auto handle = [this](const httplib::Request& req, httplib::Response& res) { serve(req, res); };
    server_.Get(".*", handle);
    server_.Post(".*", handle);
    server_.Put(".*", handle);
    server_.Patch(".*", handle);
    server_.Delete(".*", handle);
    port_ = server_.bind_to_any_port("127.0.0.1");
    if (port_ <= 0) throw std::runtime_error("test backend: could not bind 127.0.0.1");
    // The socket already listens: connections made before the accept loop starts wait for it.
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    // A stop() before the accept loop has started would be lost and the join would hang.
    for (int i = 0; i < 5000 && !server_.is_running(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }

  ~TestBackend() {
    release();
    server_.stop();
    thread_.join();
  }

  // The backend's address (what the base URL setting holds, without "/api/v1").
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }

  // Answers every request from now on; the default answers 200 with "{}".
  void setHandler(Handler handler) {
    std::lock_guard lock(mutex_);
    handler_ = std::move(handler);
  }

  // Requests received from now on wait (without an answer) until release().
  void hold() {
    std::lock_guard lock(mutex_);
    holding_ = true;
  }
  void release() {
    {
      std::lock_guard lock(mutex_);
      holding_ = false;
    }
    changed_.notify_all();
  }

  std::size_t count() const {
    std::lock_guard lock(mutex_);
    return requests_.size();
  }
  std::vector<RecordedRequest> requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
  }
  RecordedRequest last() const {
    std::lock_guard lock(mutex_);
    if (requests_.empty()) throw std::logic_error("test backend: no request received");
    return requests_.back();
  }
  void clear() {
    std::lock_guard lock(mutex_);
    requests_.clear();
  }

private:
  void serve(const httplib::Request& req, httplib::Response& res) {
    Handler handler;
    {
      std::unique_lock lock(mutex_);
      RecordedRequest r;
      r.method = req.method;
      r.target = req.target;
      r.path = req.path;
      r.headers = req.headers;
      r.params = req.params;
      r.body = req.body;
      r.files = req.files;
      requests_.push_back(std::move(r));
      // Bounded, so a test that forgets to release cannot hang the run.
      changed_.wait_for(lock, std::chrono::seconds(30), [this] { return !holding_; });
      handler = handler_;
    }
    if (handler) {
      handler(req, res);
    } else {
      res.set_content("{}", "application/json");
    }
  }

  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  bool holding_ = false;
  Handler handler_;
  std::vector<RecordedRequest> requests_;
};

} // namespace vx::api::testing
