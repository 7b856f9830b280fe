#pragma once

#include "ui/runtime/task.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace vx::ui {

// Threads for work that must not run on the interface thread: blocking host commands, the
// secret store (which may prompt to unlock a keyring), CPU-heavy jobs. Jobs get copies of their
// input; results are posted back to the loop.
class WorkerPool {
public:
  explicit WorkerPool(unsigned threads = 4);
  ~WorkerPool(); // finishes queued jobs, then joins
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  void submit(std::function<void()> job);

private:
  void work();
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> jobs_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

// Runs `job` on the pool and resumes the awaiting task on `loop` with its result (or its
// exception). settle() in tests waits for it.
template <class T> Task<T> runOffThread(Loop& loop, WorkerPool& pool, std::function<T()> job) {
  using Outcome = std::pair<std::optional<T>, std::exception_ptr>;
  Completion<std::shared_ptr<Outcome>> done(loop);
  loop.beginWork();
  pool.submit([&loop, job = std::move(job), resolver = done.resolver()] {
    auto outcome = std::make_shared<Outcome>();
    try {
      outcome->first.emplace(job());
    } catch (...) {
      outcome->second = std::current_exception();
    }
    resolver.resolve(outcome);
    loop.post([&loop] { loop.endWork(); });
  });
  auto outcome = co_await done;
  if (outcome->second) std::rethrow_exception(outcome->second);
  co_return std::move(*outcome->first);
}

} // namespace vx::ui
