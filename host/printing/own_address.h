#pragma once

#include "host/printing/ipv4_address.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vx::printing {

struct InterfaceAddress {
  std::string interfaceName;
  Ipv4Address address;
};

// The address of the interface that carries the default route (the one with the lowest metric),
// given the text of the kernel's IPv4 routing table (/proc/net/route) and the interface addresses.
std::optional<Ipv4Address> ownAddressFromRoutes(std::string_view routeTable,
                                                const std::vector<InterfaceAddress>& interfaces);

// The same from this machine's routing table. Reads kernel tables only; sends nothing.
std::optional<Ipv4Address> ownAddressFromDefaultRoute();

using EnvironmentLookup = std::function<const char*(const char* name)>;
using DefaultRouteLookup = std::function<std::optional<Ipv4Address>()>;

// The address whose /24 the LAN scan probes. VENDRIX_LAN_SCAN_ADDRESS overrides the default
// route; under VENDRIX_TESTING the override is required, so that no test run can probe a real
// network. Answers nothing (and says why on stderr) when the scan must not run.
std::optional<Ipv4Address> lanScanOwnAddress(const EnvironmentLookup& environment,
                                             const DefaultRouteLookup& defaultRoute);

} // namespace vx::printing
