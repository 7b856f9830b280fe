#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace vx::sandbox {

// HS256 JSON Web Tokens. The payload must carry `exp` (seconds since the epoch).
std::string signJwt(const nlohmann::json& payload, std::string_view secret);

// The payload of a token whose signature is right and whose `exp` lies after nowMs; else nothing.
std::optional<nlohmann::json> verifyJwt(std::string_view token, std::string_view secret,
                                        std::int64_t nowMs);

} // namespace vx::sandbox
