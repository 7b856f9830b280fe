#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vx::sandbox {

// "2025-12-15T11:03:09.123Z": the one form the sandbox writes, so that times compare as text.
std::string isoFromMillis(std::int64_t ms);

// Reads "YYYY-MM-DD", "YYYY-MM-DDTHH:MM[:SS[.fff]]" with an optional "Z" or "±HH:MM" (UTC when
// absent). Anything else gives nothing.
std::optional<std::int64_t> millisFromIso(std::string_view text);

} // namespace vx::sandbox
