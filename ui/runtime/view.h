#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <string>

namespace vx::ui {

// Where the interface is displayed: the desktop web view, a browser through the loopback HTTP
// viewport, or the in-memory view of tests. Messages are the JSON texts of docs/view-protocol.md.
class View {
public:
  using Receiver = std::function<void(std::string message)>;
  using Reply = std::function<void(nlohmann::json result)>;

  virtual ~View() = default;

  // Called on the interface thread.
  virtual void send(std::string message) = 0;

  // The interface installs its receiver once; a view may call it from any thread.
  void setReceiver(Receiver receiver) { receiver_ = std::move(receiver); }

  // Effects a host carries out itself instead of the page (opening a link in the system
  // browser, a desktop notification, the native save dialog, printing). Returns false to let the
  // page do it. `reply` may be called from any thread, with {"ok":…,"value":…}.
  virtual bool handleEffect(const nlohmann::json& effect, Reply reply) {
    (void)effect;
    (void)reply;
    return false;
  }

protected:
  void deliver(std::string message) {
    if (receiver_) receiver_(std::move(message));
  }

private:
  Receiver receiver_;
};

} // namespace vx::ui
