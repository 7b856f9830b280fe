#pragma once

#include <string>

namespace vx::platform {

// Fixed at build time: the product name, the version (the CMake project's) and the bundle
// identifier (the VENDRIX_BUNDLE_ID cache setting), which also names the single-instance bus
// name and the start-at-login entry.
struct AppIdentity {
  std::string name;
  std::string version;
  std::string identifier;
};

const AppIdentity& appIdentity();

} // namespace vx::platform
