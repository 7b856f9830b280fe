/*
 * Runs print_escpos against real loopback sockets and checks both the outcome and what the far end
 * saw. A LoopbackListener supplies the port, and a ReceivingPrinter collects the bytes on its own
 * thread where delivery matters. The failure tests compare whole messages, so rewording one in
 * network_print.cpp means changing it here too.
 */
#include "host/printing/loopback_test_support.h"
#include "host/printing/network_print.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

namespace vx::printing {
namespace {

using testing::LoopbackListener;
using testing::ReceivingPrinter;

TEST(PrintEscpos, DeliversEveryByteAndCloses) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
  };
  // The empty stream still has to connect: received() then holds an empty vector, whereas a
  // missing connection would give nullopt and fail the comparison.
  const Case cases[] = {
      {"empty stream", {}},
      {"every byte value", testing::everyByteValue()},
      {"1 MiB", testing::patternBytes(1 << 20)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto listener = LoopbackListener::open("127.0.0.1");
    ASSERT_TRUE(listener);
    // The reader must be running before the print starts, since 1 MiB may not fit in the socket
    // buffers and the send would then stall. Being declared after the listener, it is destroyed
    // first, so its thread is joined before the listening descriptor closes.
    ReceivingPrinter printer(*listener);
    auto outcome = print_escpos("127.0.0.1", listener->port(), c.bytes);
    EXPECT_TRUE(outcome.ok()) << outcome.error();
    // received() returns once the peer has closed: nothing stays open.
    EXPECT_EQ(printer.received(), c.bytes);
  }
}

TEST(PrintEscpos, AcceptsBracketedIpv6) {
  auto listener = LoopbackListener::open("::1");
  if (!listener) GTEST_SKIP() << "no IPv6 loopback here";
  ReceivingPrinter printer(*listener);
  auto bytes = testing::everyByteValue();
  auto outcome = print_escpos("[::1]", listener->port(), bytes);
  EXPECT_TRUE(outcome.ok()) << outcome.error();
  EXPECT_EQ(printer.received(), bytes);
}

TEST(PrintEscpos, RefusesAnythingButANumericAddressWithoutConnecting) {
  auto listener = LoopbackListener::open("127.0.0.1");
  ASSERT_TRUE(listener);
  // Takes the same port on IPv6, so a name or bare "::1" that was wrongly connected over IPv6
  // would be caught as well. It stays empty where that address cannot be bound, and the check
  // below is then skipped.
  auto listener6 = LoopbackListener::open("::1", listener->port());
  std::vector<std::uint8_t> bytes = {0x1b, 0x40};
  // Each entry is a near miss: names, an unbracketed IPv6 address, an embedded port, a short form,
  // a leading space, an empty string, IPv4 in brackets and a missing bracket.
  for (const char* host : {"localhost", "printer.local", "::1", "127.0.0.1:9100", "127.1",
                           " 127.0.0.1", "", "[127.0.0.1]", "[::1"}) {
    SCOPED_TRACE(host);
    auto outcome = print_escpos(host, listener->port(), bytes);
    EXPECT_EQ(outcome.error(),
              fmt::format("invalid printer address: {}:{} is not an IPv4 address or a bracketed "
                          "IPv6 address followed by a port",
                          host, listener->port()));
    EXPECT_FALSE(listener->hasPendingConnection());
    if (listener6) {
      EXPECT_FALSE(listener6->hasPendingConnection());
    }
  }
}

TEST(PrintEscpos, ReportsAPrinterThatDoesNotAnswer) {
  // Bound but not listening: the port stays ours and every connect is refused.
  UniqueFd holder(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(holder.get(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  socklen_t size = sizeof address;
  ::getsockname(holder.get(), reinterpret_cast<sockaddr*>(&address), &size);
  // Binding to port 0 let the kernel choose, so the real number is known only after getsockname.
  std::uint16_t port = ntohs(address.sin_port);

  std::vector<std::uint8_t> bytes = {0x1b, 0x40};
  auto outcome = print_escpos("127.0.0.1", port, bytes);
  EXPECT_EQ(outcome.error(), fmt::format("could not reach printer at 127.0.0.1:{} - "
                                         "Connection refused",
                                         port));
}

TEST(PrintEscpos, GivesUpOnAPrinterThatStopsReading) {
  // Never accepted, never read: once the small buffers are full the write stalls.
  auto listener = LoopbackListener::open("127.0.0.1", 0, 4096);
  ASSERT_TRUE(listener);
  // 32 MiB is far more than the 4096-byte receive buffer asked for and the sender's own buffer can
  // absorb.
  auto bytes = testing::patternBytes(32 << 20);
  // The short write limit keeps the test quick, as the stall has to run its full length before
  // send gives up.
  auto outcome = print_escpos(
      "127.0.0.1", listener->port(), bytes,
      {.connect = std::chrono::milliseconds(3000), .write = std::chrono::milliseconds(100)});
  EXPECT_EQ(outcome.error(), "printer write failed: Connection timed out");
}

} // namespace
} // namespace vx::printing
