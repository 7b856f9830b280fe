/*
 * Makes and checks 24-character lower-case hex ids, from the clock plus random digits or from a
 * fixed kind and number.
 */
#include "sandbox/ids.h"

#include "sandbox/crypto.h"

#include <fmt/format.h>

namespace vx::sandbox {

std::string newRecordId(std::int64_t nowMs) {
  // 1700000000000 ms / 1000 = 1700000000, written "6553f100".
  return fmt::format("{:08x}", static_cast<std::uint32_t>(nowMs / 1000)) + randomHex(8);
}

bool isRecordId(std::string_view text) {
  if (text.size() != 24) return false;
  for (char c : text) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

std::string seedId(int kind, std::uint64_t number) {
  return fmt::format("6650{:02x}{:018x}", kind, number);
}

} // namespace vx::sandbox
