/*
 * Runs a host command through the installed dispatcher on the worker pool, or answers with ok
 * false and an error text when none is installed.
 */
#include "ui/runtime/host_commands.h"

#include "ui/runtime/context.h"
#include "ui/runtime/worker_pool.h"

namespace vx::ui {

namespace {
Task<HostAnswer> unavailable(std::string name) {
  HostAnswer answer;
  answer.error = "host command " + name + " is not available here";
  co_return answer;
}
} // namespace

Task<HostAnswer> HostCommands::invoke(std::string name, nlohmann::json args) {
  if (!dispatcher_) return unavailable(std::move(name));
  // The closure gets its own copy, so a later setDispatcher does not affect this call.
  auto dispatcher = dispatcher_;
  return runOffThread<HostAnswer>(*Loop::current(), use<WorkerPool>(),
                                  [dispatcher, name = std::move(name), args = std::move(args)] {
                                    return dispatcher(name, args);
                                  });
}

} // namespace vx::ui
