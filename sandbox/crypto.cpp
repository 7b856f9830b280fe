/*
 * Wraps OpenSSL's random, hash and HMAC calls in stateless functions that take views and return
 * strings. Hashing a password draws a random salt, runs PBKDF2 and joins the parts with dollar
 * signs; checking splits that text, repeats the derivation with the stored salt and round count,
 * and compares the results. The base64url alphabet has no dollar sign, so the encoded parts can't
 * break the split.
 */
#include "sandbox/crypto.h"

#include <array>
#include <charconv>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>
#include <openssl/sha.h>
#include <stdexcept>
#include <vector>

namespace vx::sandbox {
namespace {

constexpr char kBase64Url[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
constexpr int kHashBytes = 32;

std::string pbkdf2(std::string_view password, std::string_view salt, int rounds) {
  std::string out(kHashBytes, '\0');
  if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()),
                        reinterpret_cast<const unsigned char*>(salt.data()),
                        static_cast<int>(salt.size()), rounds, EVP_sha256(), kHashBytes,
                        reinterpret_cast<unsigned char*>(out.data())) != 1)
    throw std::runtime_error("PBKDF2 failed");
  return out;
}

// Yields one more part than there are separators, empty ones included: "a$$b" gives "a", "" and
// "b". The parts are views into s, which must outlive them.
std::vector<std::string_view> splitDollar(std::string_view s) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (;;) {
    std::size_t at = s.find('$', start);
    parts.push_back(s.substr(start, at == std::string_view::npos ? at : at - start));
    if (at == std::string_view::npos) return parts;
    start = at + 1;
  }
}

} // namespace

std::string randomBytes(std::size_t count) {
  std::string out(count, '\0');
  if (count &&
      RAND_bytes(reinterpret_cast<unsigned char*>(out.data()), static_cast<int>(count)) != 1)
    throw std::runtime_error("no randomness available");
  return out;
}

std::string randomHex(std::size_t byteCount) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string bytes = randomBytes(byteCount), out;
  out.reserve(byteCount * 2);
  for (unsigned char c : bytes) {
    out += kHex[c >> 4];
    out += kHex[c & 15];
  }
  return out;
}

std::string randomFrom(std::string_view alphabet, int count) {
  // Rejection sampling keeps every symbol equally likely.
  const unsigned n = static_cast<unsigned>(alphabet.size());
  // For ten symbols limit is 256 - 6 = 250, so bytes 250 to 255 are thrown away; keeping them
  // would give the first six symbols 26 byte values each and the others 25. The alphabet must hold
  // 1 to 256 symbols: the remainder needs a nonzero size, and above 256 the limit is 0 and no byte
  // is accepted.
  const unsigned limit = 256 - 256 % n;
  std::string out;
  while (static_cast<int>(out.size()) < count) {
    for (unsigned char c : randomBytes(static_cast<std::size_t>(count))) {
      if (c < limit && static_cast<int>(out.size()) < count) out += alphabet[c % n];
    }
  }
  return out;
}

std::string randomDigits(int count) {
  return randomFrom("0123456789", count);
}

std::string sha256Hex(std::string_view data) {
  std::array<unsigned char, SHA256_DIGEST_LENGTH> digest{};
  SHA256(reinterpret_cast<const unsigned char*>(data.data()), data.size(), digest.data());
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : digest) {
    out += kHex[c >> 4];
    out += kHex[c & 15];
  }
  return out;
}

std::string hmacSha256(std::string_view key, std::string_view data) {
  std::string out(EVP_MAX_MD_SIZE, '\0');
  // HMAC writes the digest's real length here, and out is then cut from the maximum size down to
  // it, 32 bytes for SHA-256.
  unsigned int length = 0;
  if (!HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
            reinterpret_cast<const unsigned char*>(data.data()), data.size(),
            reinterpret_cast<unsigned char*>(out.data()), &length))
    throw std::runtime_error("HMAC failed");
  out.resize(length);
  return out;
}

bool constantTimeEquals(std::string_view a, std::string_view b) {
  return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

std::string base64UrlEncode(std::string_view data) {
  std::string out;
  std::size_t i = 0;
  auto byte = [&](std::size_t k) { return static_cast<unsigned char>(data[k]); };
  for (; i + 2 < data.size(); i += 3) {
    unsigned v = (byte(i) << 16) | (byte(i + 1) << 8) | byte(i + 2);
    out += kBase64Url[v >> 18];
    out += kBase64Url[(v >> 12) & 63];
    out += kBase64Url[(v >> 6) & 63];
    out += kBase64Url[v & 63];
  }
  if (data.size() - i == 1) {
    // One byte is filled up with zero bits to two symbols: "M" is 77, whose top six bits give 19
    // (T) and whose last two, shifted up, give 16 (Q), so the result is "TQ".
    unsigned v = byte(i) << 16;
    out += kBase64Url[v >> 18];
    out += kBase64Url[(v >> 12) & 63];
  } else if (data.size() - i == 2) {
    unsigned v = (byte(i) << 16) | (byte(i + 1) << 8);
    out += kBase64Url[v >> 18];
    out += kBase64Url[(v >> 12) & 63];
    out += kBase64Url[(v >> 6) & 63];
  }
  return out;
}

std::optional<std::string> base64UrlDecode(std::string_view text) {
  while (!text.empty() && text.back() == '=')
    text.remove_suffix(1);
  // A single symbol left over carries six bits, too few for a byte, so no valid encoding has this
  // length.
  if (text.size() % 4 == 1) return std::nullopt;
  std::string out;
  unsigned buffer = 0;
  int bits = 0;
  for (char c : text) {
    const char* at = std::char_traits<char>::find(kBase64Url, 64, c);
    if (!at) return std::nullopt;
    buffer = (buffer << 6) | static_cast<unsigned>(at - kBase64Url);
    bits += 6;
    // For "TQ" the buffer holds 19 * 64 + 16 = 1232 in 12 bits; shifting out the 4 spare bits
    // leaves 77, "M". Bits already used run off the top of the unsigned buffer without harm.
    if (bits >= 8) {
      bits -= 8;
      out += static_cast<char>((buffer >> bits) & 0xff);
    }
  }
  return out;
}

std::string hashPassword(std::string_view password, int rounds) {
  std::string salt = randomBytes(16);
  return "pbkdf2_sha256$" + std::to_string(rounds) + "$" + base64UrlEncode(salt) + "$" +
         base64UrlEncode(pbkdf2(password, salt, rounds));
}

bool verifyPassword(std::string_view password, std::string_view stored) {
  auto parts = splitDollar(stored);
  if (parts.size() != 4 || parts[0] != "pbkdf2_sha256") return false;
  int rounds = 0;
  auto [end, ec] = std::from_chars(parts[1].data(), parts[1].data() + parts[1].size(), rounds);
  // The whole field must be a number, so "1000x" is refused, as are zero and values too large for
  // an int.
  if (ec != std::errc() || end != parts[1].data() + parts[1].size() || rounds < 1) return false;
  auto salt = base64UrlDecode(parts[2]);
  auto expected = base64UrlDecode(parts[3]);
  if (!salt || !expected) return false;
  return constantTimeEquals(pbkdf2(password, *salt, rounds), *expected);
}

} // namespace vx::sandbox
