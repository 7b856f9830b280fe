/*
 * Keeps a queue of pending events for each open stream, all guarded by one mutex. Publishing
 * copies the event into the queues of that seller's live streams, and waiting empties a queue in
 * one batch. Ending sets a flag without clearing the queue, so the last batch can carry both
 * events and the end.
 */
#include "sandbox/change_feed.h"

#include <algorithm>

namespace vx::sandbox {

std::shared_ptr<ChangeFeed::Subscription> ChangeFeed::subscribe(const std::string& sellerId) {
  std::lock_guard lock(mutex_);
  if (shutDown_) return nullptr;
  auto sub = std::make_shared<Subscription>();
  sub->sellerId = sellerId;
  subscriptions_.push_back(sub);
  return sub;
}

void ChangeFeed::unsubscribe(const std::shared_ptr<Subscription>& subscription) {
  std::lock_guard lock(mutex_);
  std::erase(subscriptions_, subscription);
}

void ChangeFeed::publish(const std::string& sellerId, Event event) {
  {
    std::lock_guard lock(mutex_);
    for (auto& sub : subscriptions_) {
      if (sub->sellerId == sellerId && !sub->ended) sub->pending.push_back(event);
    }
  }
  changed_.notify_all();
}

ChangeFeed::Batch ChangeFeed::wait(Subscription& sub, std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  // The condition is tested before sleeping, so events queued between two calls return at once. A
  // timeout gives an empty batch that is not ended.
  changed_.wait_for(lock, timeout, [&] { return sub.ended || !sub.pending.empty(); });
  Batch batch;
  batch.events.assign(sub.pending.begin(), sub.pending.end());
  sub.pending.clear();
  batch.ended = sub.ended;
  return batch;
}

void ChangeFeed::endAll() {
  {
    std::lock_guard lock(mutex_);
    for (auto& sub : subscriptions_)
      sub->ended = true;
  }
  changed_.notify_all();
}

void ChangeFeed::shutdown() {
  {
    std::lock_guard lock(mutex_);
    // Set under the lock subscribe takes, so no stream can join after the loop and miss its end.
    shutDown_ = true;
    for (auto& sub : subscriptions_)
      sub->ended = true;
  }
  changed_.notify_all();
}

int ChangeFeed::size() {
  std::lock_guard lock(mutex_);
  return static_cast<int>(subscriptions_.size());
}

} // namespace vx::sandbox
