#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vx::sandbox {

// A record id in the backend's form: 24 lower-case hex digits, the Unix time in seconds as eight
// digits followed by sixteen random ones.
std::string newRecordId(std::int64_t nowMs);
bool isRecordId(std::string_view text);

// The fixed ids of seeded records: "6650", a two-digit kind, the number in eighteen digits.
std::string seedId(int kind, std::uint64_t number);

} // namespace vx::sandbox
