#pragma once

#include "ui/runtime/host_commands.h"

namespace vx::host {

// The host's commands in the wire form the interface calls them with.
ui::HostAnswer dispatchForInterface(const std::string& name, const nlohmann::json& args);

} // namespace vx::host
