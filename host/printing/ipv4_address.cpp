/*
 * Converts between dotted text and four octets, with inet_pton deciding what counts as valid text.
 */
#include "host/printing/ipv4_address.h"

#include <arpa/inet.h>
#include <cstring>
#include <fmt/format.h>

namespace vx::printing {

std::optional<Ipv4Address> Ipv4Address::parse(std::string_view text) {
  in_addr raw{};
  // inet_pton needs a terminated string, which a string_view does not promise, hence the copy.
  if (::inet_pton(AF_INET, std::string(text).c_str(), &raw) != 1) return std::nullopt;
  Ipv4Address address;
  std::memcpy(address.octets.data(), &raw.s_addr, 4); // network order is the dotted order
  return address;
}

std::string Ipv4Address::toString() const {
  return fmt::format("{}.{}.{}.{}", octets[0], octets[1], octets[2], octets[3]);
}

} // namespace vx::printing
