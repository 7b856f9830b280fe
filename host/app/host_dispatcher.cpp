#include "host/app/host_dispatcher.h"

#include "host/printing/command_dispatch.h"

namespace vx::host {

ui::HostAnswer dispatchForInterface(const std::string& name, const nlohmann::json& args) {
  auto result = printing::dispatchHostCommand(name, args);
  ui::HostAnswer answer;
  answer.ok = result.ok();
  if (answer.ok) {
    answer.value = nlohmann::json::parse(result.value().dump());
  } else {
    answer.error = result.error();
  }
  return answer;
}

} // namespace vx::host
