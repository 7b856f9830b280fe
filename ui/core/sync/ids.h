#pragma once

#include <cstdint>
#include <string>

namespace vx::sync {

// Ids minted on this device. The random part comes from the kernel's CSPRNG (getrandom), so ids
// minted on two tills, or on one till before and after a restart, never collide by accident.

// A mutation id, the backend's idempotency key: the time in milliseconds in base 36, left-padded
// with "0" to nine characters, "-", then sixteen random base-36 characters.
std::string mintId(std::int64_t wallMs);
// A record id of the backend's shape: 24 lower-case hex digits, the Unix time in seconds as eight
// digits, then sixteen random ones. A record created offline keeps it on the backend.
std::string mintObjectIdHex(std::int64_t wallMs);

// On the running interface's clock.
std::string mintId();
std::string mintObjectIdHex();

// Fills `size` bytes from the CSPRNG; throws std::runtime_error when the kernel refuses.
void secureRandomBytes(void* out, std::size_t size);

} // namespace vx::sync
