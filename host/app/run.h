#pragma once

namespace vx::host {

// The whole program: returns the process's exit code.
int run(int argc, char** argv);

} // namespace vx::host
