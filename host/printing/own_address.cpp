/*
 * Finds the IPv4 address that a LAN scan should start from. An environment override comes first,
 * then a refusal under test, and only then the default route lookup. That lookup picks an
 * interface name from the kernel's routing text and matches it against the addresses getifaddrs
 * lists. The lookups are passed in and the table parser takes plain text, so the decisions can run
 * without touching the machine's network.
 */
#include "host/printing/own_address.h"

#include <arpa/inet.h>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <fmt/format.h>
#include <fstream>
#include <ifaddrs.h>
#include <net/route.h>
#include <netinet/in.h>
#include <sstream>

namespace vx::printing {
namespace {

// from_chars stops quietly at the first character it can't use, so the end must be compared too.
// The header word "Destination" starts with the valid hex digits "De" and is refused only by that
// test.
std::optional<std::uint32_t> parseHex(const std::string& field) {
  std::uint32_t value = 0;
  auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value, 16);
  if (error != std::errc() || end != field.data() + field.size()) return std::nullopt;
  return value;
}

std::optional<std::uint32_t> parseDecimal(const std::string& field) {
  std::uint32_t value = 0;
  auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
  if (error != std::errc() || end != field.data() + field.size()) return std::nullopt;
  return value;
}

// Columns: Iface Destination Gateway Flags RefCnt Use Metric Mask MTU Window IRTT.
std::optional<std::string> defaultRouteInterface(std::string_view routeTable) {
  std::istringstream lines{std::string(routeTable)};
  std::string line;
  std::optional<std::string> best;
  std::uint32_t bestMetric = 0;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string name, destination, gateway, flags, refCount, use, metric, mask;
    if (!(fields >> name >> destination >> gateway >> flags >> refCount >> use >> metric >> mask))
      continue;
    auto destinationValue = parseHex(destination);
    auto maskValue = parseHex(mask);
    auto flagsValue = parseHex(flags);
    auto metricValue = parseDecimal(metric);
    if (!destinationValue || !maskValue || !flagsValue || !metricValue) continue; // header
    // A default route has both destination and mask zero. RTF_UP is the lowest flag bit, so flags
    // 0003 pass and 0002 do not.
    if (*destinationValue != 0 || *maskValue != 0 || (*flagsValue & RTF_UP) == 0) continue;
    // The strict comparison keeps the first route listed when metrics tie.
    if (!best || *metricValue < bestMetric) {
      best = name;
      bestMetric = *metricValue;
    }
  }
  return best;
}

std::vector<InterfaceAddress> interfaceAddresses() {
  std::vector<InterfaceAddress> result;
  ifaddrs* list = nullptr;
  if (::getifaddrs(&list) != 0) return result;
  for (ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
    // ifa_addr is null for an interface without an address, so it is tested before the family is
    // read.
    if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET) continue;
    const auto* inet = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
    InterfaceAddress address{entry->ifa_name, {}};
    std::memcpy(address.address.octets.data(), &inet->sin_addr.s_addr, 4);
    result.push_back(std::move(address));
  }
  ::freeifaddrs(list);
  return result;
}

} // namespace

std::optional<Ipv4Address> ownAddressFromRoutes(std::string_view routeTable,
                                                const std::vector<InterfaceAddress>& interfaces) {
  auto name = defaultRouteInterface(routeTable);
  if (!name) return std::nullopt;
  for (const auto& entry : interfaces) {
    if (entry.interfaceName == *name) return entry.address;
  }
  // The best route's interface has no IPv4 address; the next best route is not tried.
  return std::nullopt;
}

std::optional<Ipv4Address> ownAddressFromDefaultRoute() {
  std::ifstream file("/proc/net/route");
  if (!file) return std::nullopt;
  std::ostringstream text;
  text << file.rdbuf();
  return ownAddressFromRoutes(text.str(), interfaceAddresses());
}

std::optional<Ipv4Address> lanScanOwnAddress(const EnvironmentLookup& environment,
                                             const DefaultRouteLookup& defaultRoute) {
  const char* overrideText = environment("VENDRIX_LAN_SCAN_ADDRESS");
  // An empty override counts as unset and so does not satisfy the VENDRIX_TESTING rule below.
  if (overrideText != nullptr && *overrideText != '\0') {
    auto address = Ipv4Address::parse(overrideText);
    if (!address) {
      fmt::print(stderr,
                 "LAN scan skipped: VENDRIX_LAN_SCAN_ADDRESS \"{}\" is not an IPv4 address\n",
                 overrideText);
    }
    // A malformed override ends here with nothing instead of falling back to the default route,
    // which could scan a network the user did not choose.
    return address;
  }
  // Only presence counts: a value of "0" or an empty one blocks the scan too.
  if (environment("VENDRIX_TESTING") != nullptr) {
    fmt::print(stderr,
               "LAN scan skipped: VENDRIX_TESTING is set but VENDRIX_LAN_SCAN_ADDRESS is not, "
               "and tests must not probe a real network\n");
    return std::nullopt;
  }
  return defaultRoute();
}

} // namespace vx::printing
