#pragma once

#include <memory>
#include <string>

namespace vx::sandbox {
class Sandbox;
}

namespace vx::host {

// `vendrix --demo`: the sandbox shop runs inside this process on an ephemeral 127.0.0.1 port,
// its data kept in the profile directory, and the interface is pointed at it (VENDRIX_API_URL,
// set before the interface is created). The owner's e-mail and password are printed at start,
// and every one-time code as the shop "sends" it. Null, with the reason in `error`, when the shop
// could not start. Keep the result alive for as long as the interface runs.
std::unique_ptr<sandbox::Sandbox> startDemoBackend(std::string& error);

} // namespace vx::host
