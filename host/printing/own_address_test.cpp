/*
 * Checks the choice of address with made-up routing tables, interface lists and environments, so
 * results do not depend on the machine running the tests. The first test covers table parsing and
 * interface matching; the second covers the precedence of override, test mode and route, along
 * with the message on stderr.
 */
#include "host/printing/own_address.h"

#include <gtest/gtest.h>
#include <map>

namespace vx::printing {
namespace {

constexpr const char* kHeader =
    "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";

// The interface list below dereferences the result directly, so text passed there must be a valid
// address.
std::optional<Ipv4Address> ipv4(const char* text) {
  return Ipv4Address::parse(text);
}

TEST(OwnAddressFromRoutes, TakesTheInterfaceOfTheBestDefaultRoute) {
  const std::vector<InterfaceAddress> interfaces = {
      {"lo", *ipv4("127.0.0.1")},
      {"eth0", *ipv4("10.20.30.40")},
      {"wlan0", *ipv4("172.16.5.9")},
  };
  struct Case {
    const char* name;
    std::string routes;
    std::optional<Ipv4Address> expected;
  };
  const Case cases[] = {
      {"one default route",
       std::string(kHeader) + "eth0\t00000000\t011E140A\t0003\t0\t0\t0\t00000000\t0\t0\t0\n"
                              "eth0\t001E140A\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n",
       ipv4("10.20.30.40")},
      {"lowest metric wins",
       std::string(kHeader) + "wlan0\t00000000\t010510AC\t0003\t0\t0\t600\t00000000\t0\t0\t0\n"
                              "eth0\t00000000\t011E140A\t0003\t0\t0\t100\t00000000\t0\t0\t0\n",
       ipv4("10.20.30.40")},
      {"route that is down",
       std::string(kHeader) + "eth0\t00000000\t011E140A\t0002\t0\t0\t0\t00000000\t0\t0\t0\n",
       std::nullopt},
      {"no default route",
       std::string(kHeader) + "eth0\t001E140A\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n",
       std::nullopt},
      {"interface without IPv4",
       std::string(kHeader) + "tun0\t00000000\t00000000\t0001\t0\t0\t0\t00000000\t0\t0\t0\n",
       std::nullopt},
      {"empty table", "", std::nullopt},
      {"garbage", "not a routing table\n\t\t\n", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ownAddressFromRoutes(c.routes, interfaces), c.expected);
  }
}

TEST(LanScanOwnAddress, UnderTestsOnlyAnExplicitAddressIsScanned) {
  struct Case {
    const char* name;
    std::map<std::string, std::string> environment;
    std::optional<Ipv4Address> expected;
    bool routeConsulted;
  };
  const Case cases[] = {
      {"testing without ipv4", {{"VENDRIX_TESTING", "1"}}, std::nullopt, false},
      {"testing with ipv4",
       {{"VENDRIX_TESTING", "1"}, {"VENDRIX_LAN_SCAN_ADDRESS", "127.0.0.77"}},
       ipv4("127.0.0.77"),
       false},
      {"demo with ipv4", {{"VENDRIX_LAN_SCAN_ADDRESS", "127.0.0.9"}}, ipv4("127.0.0.9"), false},
      {"ipv4 not IPv4", {{"VENDRIX_LAN_SCAN_ADDRESS", "printer.local"}}, std::nullopt, false},
      {"normal run", {}, ipv4("127.0.0.200"), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bool consulted = false;
    // The returned pointer refers to a string inside the case's map, which outlives the call.
    auto lookup = [&](const char* name) -> const char* {
      auto it = c.environment.find(name);
      return it == c.environment.end() ? nullptr : it->second.c_str();
    };
    // Stands in for the real route: the test never reads the machine's network.
    auto route = [&] {
      consulted = true;
      return ipv4("127.0.0.200");
    };
    ::testing::internal::CaptureStderr();
    auto own = lanScanOwnAddress(lookup, route);
    std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(own, c.expected);
    EXPECT_EQ(consulted, c.routeConsulted);
    // Silence and an address must go together: a skipped scan has to explain itself, and a
    // permitted one prints nothing.
    EXPECT_EQ(said.empty(), own.has_value()) << said;
    if (!own) {
      // Both refusals must name the variable the user has to set or correct.
      EXPECT_NE(said.find("VENDRIX_LAN_SCAN_ADDRESS"), std::string::npos) << said;
    }
  }
}

} // namespace
} // namespace vx::printing
