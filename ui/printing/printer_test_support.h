#pragma once

// Shared by this folder's tests: a throwaway profile database, the host's commands with a
// scripted printer search, and loopback printers that keep what they receive.

#include "host/printing/command_dispatch.h"
#include "host/printing/loopback_test_support.h"
#include "testing/screen_harness.h"
#include "testing/temp_dir.h"
#include "ui/core/storage/database.h"
#include "ui/runtime/host_commands.h"

#include <algorithm>
#include <filesystem>
#include <future>
#include <mutex>
#include <optional>
#include <poll.h>
#include <stdexcept>
#include <string>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace vx::printer::testing {

using Bytes = std::vector<std::uint8_t>;

using TempDir = vx::testing::TempDir;

// The host's command surface in its wire form, with the real print transports and a scripted
// printer search (no network is ever scanned). Every call is recorded.
class FakeHost {
public:
  struct Call {
    std::string name;
    nlohmann::json args;
  };

  FakeHost() {
    bodies_ = printing::realHostCommandBodies();
    bodies_.discoverPrinters = [this](bool scanLan) {
      std::lock_guard lock(mutex_);
      scanLanSeen_.push_back(scanLan);
      return found_;
    };
  }

  void setFound(printing::DiscoveredPrinters found) {
    std::lock_guard lock(mutex_);
    found_ = std::move(found);
  }

  ui::HostCommands::Dispatcher dispatcher() {
    return [this](const std::string& name, const nlohmann::json& args) {
      {
        std::lock_guard lock(mutex_);
        calls_.push_back({name, args});
      }
      auto result = printing::dispatchHostCommand(name, args, bodies_);
      ui::HostAnswer answer;
      answer.ok = result.ok();
      if (answer.ok)
        answer.value = result.value();
      else
        answer.error = result.error();
      return answer;
    };
  }

  // Installs this host into the harness's interface.
  void install(vx::testing::ScreenHarness& h) {
    h.context().get<ui::HostCommands>().setDispatcher(dispatcher());
  }

  std::vector<Call> calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
  }
  std::vector<bool> scanLanSeen() const {
    std::lock_guard lock(mutex_);
    return scanLanSeen_;
  }

private:
  mutable std::mutex mutex_;
  printing::HostCommandBodies bodies_;
  printing::DiscoveredPrinters found_;
  std::vector<Call> calls_;
  std::vector<bool> scanLanSeen_;
};

// A network printer on 127.0.0.1 that accepts `jobs` connections one after the other and keeps
// the bytes of each until its sender closes.
class LoopbackPrinter {
public:
  explicit LoopbackPrinter(std::size_t jobs = 1)
      : listener_(*printing::testing::LoopbackListener::open("127.0.0.1")),
        thread_([this, jobs] { receive(jobs); }) {}
  ~LoopbackPrinter() {
    if (thread_.joinable()) thread_.join();
  }
  LoopbackPrinter(const LoopbackPrinter&) = delete;
  LoopbackPrinter& operator=(const LoopbackPrinter&) = delete;

  int port() const { return listener_.port(); }

  // Waits for the jobs; a job that never came is missing from the list.
  std::vector<Bytes> jobs() {
    if (thread_.joinable()) thread_.join();
    return jobs_;
  }

private:
  void receive(std::size_t jobs) {
    for (std::size_t i = 0; i < jobs; ++i) {
      pollfd entry{listener_.fd(), POLLIN, 0};
      if (::poll(&entry, 1, 10'000) != 1) return;
      printing::UniqueFd client(::accept4(listener_.fd(), nullptr, nullptr, SOCK_CLOEXEC));
      if (!client) return;
      Bytes bytes;
      std::uint8_t buffer[65536];
      for (;;) {
        ssize_t count = ::read(client.get(), buffer, sizeof buffer);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) break;
        bytes.insert(bytes.end(), buffer, buffer + count);
      }
      jobs_.push_back(std::move(bytes));
    }
  }

  printing::testing::LoopbackListener listener_;
  std::vector<Bytes> jobs_;
  std::thread thread_;
};

// A loopback port that nothing listens on: bound once to learn a free number, then closed.
inline int closedLoopbackPort() {
  auto listener = printing::testing::LoopbackListener::open("127.0.0.1");
  return listener->port();
}

// Holds host commands on their worker until released (at the latest when the gate goes away, so
// a failed test never leaves a worker waiting).
class Gate {
public:
  Gate() : opened_(promise_.get_future().share()) {}
  ~Gate() { open(); }
  Gate(const Gate&) = delete;
  Gate& operator=(const Gate&) = delete;

  void open() {
    std::call_once(once_, [this] { promise_.set_value(); });
  }
  // A dispatcher that waits for the gate, then answers `answer`.
  ui::HostCommands::Dispatcher dispatcher(ui::HostAnswer answer) {
    return [opened = opened_, answer](const std::string&, const nlohmann::json&) {
      opened.wait();
      return answer;
    };
  }

private:
  std::promise<void> promise_;
  std::shared_future<void> opened_;
  std::once_flag once_;
};

// Runs a task on the harness's loop to its end (host commands included) and hands back its value.
template <class T> T runToEnd(vx::testing::ScreenHarness& h, ui::Task<T> task) {
  std::optional<T> out;
  h.app().spawn([](ui::Task<T> inner, std::optional<T>& into) -> ui::Task<void> {
    into.emplace(co_await std::move(inner));
  }(std::move(task), out));
  h.settle();
  if (!out) throw std::runtime_error("the task did not finish");
  return std::move(*out);
}

inline bool contains(const Bytes& haystack, const Bytes& needle) {
  return std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end()) !=
         haystack.end();
}

} // namespace vx::printer::testing
