#pragma once

#include <string>

namespace vx::printing {

// The platform's own description of an errno value; safe to call from any thread.
std::string systemErrorText(int error);

} // namespace vx::printing
