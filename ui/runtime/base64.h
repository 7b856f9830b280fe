#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vx {

std::string base64Encode(std::string_view bytes);
// Standard alphabet with padding; also accepts the URL-safe alphabet and missing padding.
// Returns nothing when the text is not base64.
std::optional<std::string> base64Decode(std::string_view text);

} // namespace vx
