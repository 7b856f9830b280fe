#pragma once

#include "host/printing/command_dispatch.h"
#include "ui/runtime/host_commands.h"

namespace vx::host {

// The host's commands in the wire form the interface calls them with; the answer keeps the key
// order the host wrote (the records' field order).
ui::HostAnswer dispatchForInterface(const std::string& name, const nlohmann::json& args);
// The same over other command bodies (tests).
ui::HostAnswer dispatchOverBodies(const std::string& name, const nlohmann::json& args,
                                  const printing::HostCommandBodies& bodies);

} // namespace vx::host
