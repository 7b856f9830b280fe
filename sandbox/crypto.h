#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vx::sandbox {

// Cryptographic helpers over OpenSSL. Randomness comes from RAND_bytes; failures throw.
std::string randomBytes(std::size_t count);
std::string randomHex(std::size_t byteCount);
std::string randomDigits(int count);                          // uniform decimal digits
std::string randomFrom(std::string_view alphabet, int count); // uniform over the alphabet

std::string sha256Hex(std::string_view data);
std::string hmacSha256(std::string_view key, std::string_view data); // raw 32 bytes
bool constantTimeEquals(std::string_view a, std::string_view b);

std::string base64UrlEncode(std::string_view data);                // no padding
std::optional<std::string> base64UrlDecode(std::string_view text); // padding optional

// "pbkdf2_sha256$<rounds>$<salt>$<hash>" with a fresh 16-byte salt (base64url parts).
std::string hashPassword(std::string_view password, int rounds);
bool verifyPassword(std::string_view password, std::string_view stored);

} // namespace vx::sandbox
