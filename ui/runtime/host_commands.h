#pragma once

#include "ui/runtime/task.h"

#include <functional>
#include <nlohmann/json.hpp>
#include <string>

namespace vx::ui {

// The answer of a host command in its wire form: a JSON result, or the plain message string. The
// result keeps the key order the host wrote it in (the records' documented field order).
struct HostAnswer {
  bool ok = false;
  nlohmann::ordered_json value;
  std::string error;
};

// How the interface calls the host's commands (discover_printers, print_escpos, …). The host
// installs its dispatcher, which takes the JSON wire form, so the same decoding runs whoever
// calls. Commands block on sockets and serial ports, so they run on the worker pool and answer
// on the loop. The page has no way to reach this.
class HostCommands {
public:
  // Blocking and safe to call from several threads at once.
  using Dispatcher = std::function<HostAnswer(const std::string& name, const nlohmann::json& args)>;

  void setDispatcher(Dispatcher dispatcher) { dispatcher_ = std::move(dispatcher); }
  bool available() const { return static_cast<bool>(dispatcher_); }

  Task<HostAnswer> invoke(std::string name, nlohmann::json args);

private:
  Dispatcher dispatcher_;
};

} // namespace vx::ui
