/*
 * Runs a host command by name and repacks its result as the answer the interface reads: the value
 * on success, the error text otherwise. The interface's entry point differs only in supplying the
 * real command bodies.
 */
#include "host/app/host_dispatcher.h"

namespace vx::host {

ui::HostAnswer dispatchForInterface(const std::string& name, const nlohmann::json& args) {
  return dispatchOverBodies(name, args, printing::realHostCommandBodies());
}

ui::HostAnswer dispatchOverBodies(const std::string& name, const nlohmann::json& args,
                                  const printing::HostCommandBodies& bodies) {
  auto result = printing::dispatchHostCommand(name, args, bodies);
  ui::HostAnswer answer;
  answer.ok = result.ok();
  if (answer.ok) {
    answer.value = result.value();
  } else {
    answer.error = result.error();
  }
  return answer;
}

} // namespace vx::host
