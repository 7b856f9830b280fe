#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vx::platform {

// The largest message the page may post (a file chunk is 192 KiB before base64).
inline constexpr std::size_t kMaxPageMessageBytes = 2 * 1024 * 1024;

// The page can only send view messages (docs/view-protocol.md, page → interface). Anything
// else — a host command by name, an unknown type, text that is not a JSON object — is refused.
// Returns the message's type when it is admitted.
std::optional<std::string> admitPageMessage(std::string_view text);

} // namespace vx::platform
