#pragma once

#include <string>
#include <string_view>

namespace vx::kiosk {

// The stored form of the exit PIN: PBKDF2-HMAC-SHA256 over the digits with a random 16-byte salt,
// written as "pbkdf2-sha256$<rounds>$<salt hex>$<hash hex>" so that salt and hash travel together
// in the one stored value. A four-digit PIN has only 10,000 values, so the rounds are what makes
// trying them all from a copied profile slow; the comparison runs on the worker pool.
inline constexpr int kPinHashRounds = 100000;

std::string hashPin(std::string_view pin, int rounds = kPinHashRounds);

struct PinCheck {
  bool matches = false;
  // The stored value was four plain digits (written by an older version): on a match it is to
  // be replaced by its hashed form.
  bool legacyPlain = false;
};
// Compares `pin` with a stored value in constant time; a value in neither form matches nothing.
PinCheck checkPin(std::string_view stored, std::string_view pin);

bool isFourDigits(std::string_view text);

} // namespace vx::kiosk
