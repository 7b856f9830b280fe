/*
 * Writes and checks the stored text of the exit PIN. hashPin draws a fresh salt, derives a hash
 * and joins scheme, rounds, salt and hash with "$"; checkPin splits that text and repeats the
 * derivation with the rounds and salt it finds there. Values stored under another round count
 * therefore remain checkable. Malformed text is simply no match, while a failure in OpenSSL
 * throws.
 */
#include "ui/core/kiosk/pin_hash.h"

#include <array>
#include <charconv>
#include <fmt/format.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <stdexcept>
#include <vector>

namespace vx::kiosk {

namespace {

constexpr std::string_view kScheme = "pbkdf2-sha256";
constexpr std::size_t kSaltBytes = 16;
constexpr std::size_t kHashBytes = 32;

std::string toHex(const unsigned char* bytes, std::size_t n) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string out;
  out.reserve(n * 2);
  for (std::size_t i = 0; i < n; ++i) {
    out += digits[bytes[i] >> 4];
    out += digits[bytes[i] & 0xf];
  }
  return out;
}

bool fromHex(std::string_view text, std::vector<unsigned char>& out) {
  // An odd length would make the last pair read past the end of the text.
  if (text.size() % 2) return false;
  out.clear();
  for (std::size_t i = 0; i < text.size(); i += 2) {
    unsigned value = 0;
    auto [end, ec] = std::from_chars(text.data() + i, text.data() + i + 2, value, 16);
    // The end test catches pairs such as "1g", where from_chars stops after one digit without an
    // error.
    if (ec != std::errc() || end != text.data() + i + 2) return false;
    out.push_back(static_cast<unsigned char>(value));
  }
  return true;
}

std::vector<unsigned char> derive(std::string_view pin, const std::vector<unsigned char>& salt,
                                  int rounds, std::size_t length) {
  std::vector<unsigned char> out(length);
  if (PKCS5_PBKDF2_HMAC(pin.data(), static_cast<int>(pin.size()), salt.data(),
                        static_cast<int>(salt.size()), rounds, EVP_sha256(),
                        static_cast<int>(length), out.data()) != 1)
    throw std::runtime_error("could not hash the PIN");
  return out;
}

std::vector<std::string_view> split(std::string_view text, char sep) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  // Runs one step past the last character so that the final part is added too: "a$" gives "a" and
  // "". The parts are views into text, which must outlive them.
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == sep) {
      parts.push_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  return parts;
}

} // namespace

bool isFourDigits(std::string_view text) {
  if (text.size() != 4) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

std::string hashPin(std::string_view pin, int rounds) {
  std::vector<unsigned char> salt(kSaltBytes);
  if (RAND_bytes(salt.data(), static_cast<int>(salt.size())) != 1)
    throw std::runtime_error("no random bytes for the PIN salt");
  auto hash = derive(pin, salt, rounds, kHashBytes);
  // The salt takes 32 hex digits and the hash 64.
  return fmt::format("{}${}${}${}", kScheme, rounds, toHex(salt.data(), salt.size()),
                     toHex(hash.data(), hash.size()));
}

PinCheck checkPin(std::string_view stored, std::string_view pin) {
  PinCheck check;
  if (isFourDigits(stored)) {
    // Set whether or not the PIN matches, so callers look at matches first.
    check.legacyPlain = true;
    // The sizes are compared first because CRYPTO_memcmp reads the same number of bytes from both
    // sides.
    check.matches =
        pin.size() == stored.size() && CRYPTO_memcmp(pin.data(), stored.data(), stored.size()) == 0;
    return check;
  }
  auto parts = split(stored, '$');
  if (parts.size() != 4 || parts[0] != kScheme) return check;
  int rounds = 0;
  auto [end, ec] = std::from_chars(parts[1].data(), parts[1].data() + parts[1].size(), rounds);
  // Refuses trailing characters ("1000x"), numbers too large for int and counts below 1. The upper
  // limit bounds how long a damaged value can keep a worker busy.
  if (ec != std::errc() || end != parts[1].data() + parts[1].size() || rounds < 1 ||
      rounds > 10'000'000)
    return check;
  std::vector<unsigned char> salt, expected;
  if (!fromHex(parts[2], salt) || !fromHex(parts[3], expected) || salt.empty() || expected.empty())
    return check;
  // Derives as many bytes as the stored hash has, so the comparison below covers equal lengths.
  auto actual = derive(pin, salt, rounds, expected.size());
  check.matches = CRYPTO_memcmp(actual.data(), expected.data(), expected.size()) == 0;
  return check;
}

} // namespace vx::kiosk
