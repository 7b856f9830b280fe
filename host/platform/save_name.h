#pragma once

#include <string>
#include <string_view>

namespace vx::platform {

// The name to offer in the save dialog for a name the interface suggested: its last path
// segment, without control characters or a leading dot, or "download" when nothing is left.
std::string suggestedSaveName(std::string_view name);

} // namespace vx::platform
