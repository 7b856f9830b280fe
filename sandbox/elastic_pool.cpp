/*
 * Runs queued tasks on threads that are added when too few are idle. One mutex guards the queue,
 * the idle count and the stop flag, and it is released while a task runs.
 */
#include "sandbox/elastic_pool.h"

namespace vx::sandbox {

ElasticPool::~ElasticPool() {
  shutdown();
}

void ElasticPool::enqueue(std::function<void()> task) {
  std::lock_guard lock(mutex_);
  if (stopping_) return;
  tasks_.push_back(std::move(task));
  // Idle workers outnumbering the queued tasks take them; otherwise one more starts.
  if (idle_ >= tasks_.size()) {
    ready_.notify_one();
  } else {
    threads_.emplace_back([this] { work(); });
  }
}

void ElasticPool::shutdown() {
  std::vector<std::thread> threads;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    // Taken out so that the joins run without the lock, which the workers need to finish.
    threads.swap(threads_);
  }
  ready_.notify_all();
  for (auto& t : threads) {
    if (t.joinable()) t.join();
  }
}

std::size_t ElasticPool::workers() {
  std::lock_guard lock(mutex_);
  return threads_.size();
}

void ElasticPool::work() {
  std::unique_lock lock(mutex_);
  while (true) {
    ++idle_;
    ready_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
    --idle_;
    if (tasks_.empty()) return; // stopping, and nothing left to do
    auto task = std::move(tasks_.front());
    tasks_.pop_front();
    lock.unlock();
    task();
    lock.lock();
  }
}

} // namespace vx::sandbox
