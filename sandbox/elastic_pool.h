#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <httplib.h>
#include <mutex>
#include <thread>
#include <vector>

namespace vx::sandbox {

// The server's workers. cpp-httplib serves each connection on one worker from start to end, and
// a request the tests hold back (a latency fault, a held answer) keeps its worker all the while.
// A fixed pool then runs out: forty slow pushes left nothing for the test's own controls. This
// pool starts another worker whenever a connection arrives and none is idle, so any number of
// held requests never keep another one waiting. Workers stay for reuse until shutdown.
class ElasticPool final : public httplib::TaskQueue {
public:
  ElasticPool() = default;
  ~ElasticPool() override;
  ElasticPool(const ElasticPool&) = delete;
  ElasticPool& operator=(const ElasticPool&) = delete;

  void enqueue(std::function<void()> task) override;
  // Lets the queued tasks finish, then joins every worker.
  void shutdown() override;

  std::size_t workers();

private:
  void work();

  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::function<void()>> tasks_;
  std::vector<std::thread> threads_;
  std::size_t idle_ = 0;
  bool stopping_ = false;
};

} // namespace vx::sandbox
