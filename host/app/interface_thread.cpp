#include "host/app/interface_thread.h"

#include "host/platform/desktop_view.h"
#include "ui/runtime/log.h"

#include <future>

namespace vx::host {

void InterfaceThread::start(platform::Shell& shell, ui::HostCommands::Dispatcher hostCommands) {
  std::promise<void> ready;
  auto started = ready.get_future();
  thread_ = std::thread([this, &shell, &ready, hostCommands = std::move(hostCommands)]() mutable {
    std::unique_ptr<ui::Loop> loop;
    std::unique_ptr<platform::DesktopView> view;
    std::unique_ptr<app::Interface> interface;
    try {
      loop = std::make_unique<ui::Loop>();
      view = std::make_unique<platform::DesktopView>(*loop, shell);
      interface = std::make_unique<app::Interface>(*loop, *view, std::move(hostCommands));
    } catch (...) {
      ready.set_exception(std::current_exception());
      return;
    }
    {
      std::lock_guard lock(mutex_);
      loop_ = loop.get();
      interface_ = interface.get();
    }
    ready.set_value();
    int code = loop->run();
    {
      std::lock_guard lock(mutex_);
      loop_ = nullptr;
      interface_ = nullptr;
    }
    // In order: the interface (its stores write what is pending), its view, its loop.
    interface.reset();
    view.reset();
    loop.reset();
    if (code != 0) logWarn("the interface stopped with code {}", code);
  });
  try {
    started.get();
  } catch (...) {
    thread_.join();
    throw;
  }
}

void InterfaceThread::post(std::function<void(app::Interface&)> fn) {
  std::lock_guard lock(mutex_);
  if (!loop_) return;
  loop_->post([this, fn = std::move(fn)] {
    // On the interface thread, where interface_ only changes after the loop has ended.
    if (interface_) fn(*interface_);
  });
}

void InterfaceThread::stop() {
  {
    std::lock_guard lock(mutex_);
    if (loop_) {
      ui::Loop* loop = loop_;
      // On the interface thread: let a token still on its way to the secret store land first.
      loop_->post([this, loop] {
        if (interface_)
          interface_->stopSoon(*loop, app::Interface::kStopLimitMs);
        else
          loop->quit(0);
      });
    }
  }
  if (thread_.joinable()) thread_.join();
}

} // namespace vx::host
