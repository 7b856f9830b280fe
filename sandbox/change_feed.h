#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace vx::sandbox {

// Fans every write out to the change streams of the seller it belongs to. Streams wait here on a
// condition variable, never while holding the sandbox's state lock.
class ChangeFeed {
public:
  struct Event {
    std::string name; // the SSE event name, "change"
    std::string data; // JSON text
  };
  struct Subscription {
    std::string sellerId;
    std::deque<Event> pending;
    bool ended = false;
  };
  struct Batch {
    std::vector<Event> events;
    bool ended = false;
  };

  // Nothing (and the stream is refused) once the feed is shut down.
  std::shared_ptr<Subscription> subscribe(const std::string& sellerId);
  void unsubscribe(const std::shared_ptr<Subscription>& subscription);
  void publish(const std::string& sellerId, Event event);
  // Waits up to `timeout` for events or the end of the subscription.
  Batch wait(Subscription& subscription, std::chrono::milliseconds timeout);
  void endAll();   // ends the streams open now; new ones may connect
  void shutdown(); // ends them all for good
  int size();

private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::shared_ptr<Subscription>> subscriptions_;
  bool shutDown_ = false;
};

} // namespace vx::sandbox
