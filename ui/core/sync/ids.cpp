/*
 * Mints identifiers from a clock reading followed by random digits. The overloads without
 * arguments read the clock and hand it to those that take a time, which do the formatting. Both
 * formats draw on secureRandomBytes, so when it throws, the exception passes through and no id is
 * returned.
 */
#include "ui/core/sync/ids.h"

#include "ui/core/sync/sync_time.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <sys/random.h>

namespace vx::sync {
namespace {

constexpr char kBase36[] = "0123456789abcdefghijklmnopqrstuvwxyz";
constexpr char kHex[] = "0123456789abcdef";

std::string base36(std::uint64_t value) {
  std::string out;
  // The test comes last so that zero still yields one digit, "0"; 71 yields "1z" (1 * 36 + 35).
  do {
    out.insert(out.begin(), kBase36[value % 36]);
    value /= 36;
  } while (value > 0);
  return out;
}

// Uniform base-36 digits: bytes of 252 and above are thrown away (252 = 7 * 36), so no digit is
// more likely than another.
std::string randomBase36(std::size_t count) {
  std::string out;
  while (out.size() < count) {
    std::array<unsigned char, 32> bytes;
    secureRandomBytes(bytes.data(), bytes.size());
    for (unsigned char b : bytes) {
      if (b >= 252) continue;
      out.push_back(kBase36[b % 36]);
      if (out.size() == count) break;
    }
  }
  return out;
}

} // namespace

void secureRandomBytes(void* out, std::size_t size) {
  auto* p = static_cast<unsigned char*>(out);
  // getrandom may return fewer bytes than asked, or be interrupted by a signal, so the loop steps
  // past what arrived and asks for the rest.
  while (size > 0) {
    ssize_t n = ::getrandom(p, size, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error(std::string("no secure random numbers: ") + std::strerror(errno));
    }
    p += n;
    size -= static_cast<std::size_t>(n);
  }
}

std::string mintId(std::int64_t wallMs) {
  std::string time = base36(static_cast<std::uint64_t>(wallMs < 0 ? 0 : wallMs));
  // Times before about 2059 (36^8 ms) need at most eight digits; the fixed width makes ids sort as
  // text in time order.
  if (time.size() < 9) time.insert(0, 9 - time.size(), '0');
  return time + "-" + randomBase36(16);
}

std::string mintObjectIdHex(std::int64_t wallMs) {
  std::uint64_t seconds = static_cast<std::uint64_t>(wallMs < 0 ? 0 : wallMs / 1000);
  std::string out(24, '0');
  // Filled from the right, lowest four bits first: 1700000000123 ms becomes 1700000000 s, then
  // "6553f100".
  for (int i = 7; i >= 0; --i) {
    out[static_cast<std::size_t>(i)] = kHex[seconds & 0xF];
    seconds >>= 4;
  }
  std::array<unsigned char, 8> bytes;
  secureRandomBytes(bytes.data(), bytes.size());
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    out[8 + 2 * i] = kHex[bytes[i] >> 4];
    out[9 + 2 * i] = kHex[bytes[i] & 0xF];
  }
  return out;
}

std::string mintId() {
  return mintId(wallNowMs());
}

std::string mintObjectIdHex() {
  return mintObjectIdHex(wallNowMs());
}

} // namespace vx::sync
