/*
 * Runs discovery on fake sources to check when it scans, how many threads it starts and what it
 * answers when the scan or the thread start fails. The fakes count their calls, and the answers
 * are compared with fixed records. A second test lists the machine's real serial ports with the
 * scan turned off.
 */
#include "host/printing/discovery.h"

#include <atomic>
#include <gtest/gtest.h>
#include <stdexcept>

namespace vx::printing {
namespace {

const std::vector<LanPrinter> kLan = {{"127.0.0.100", 9100}, {"127.0.0.5", 9100}};
const std::vector<SerialPrinter> kSerial = {{"/dev/ttyUSB0", SerialKind::Usb},
                                            {"/dev/rfcomm0", SerialKind::Bluetooth}};

TEST(DiscoverPrinters, ScansOnlyWhenAskedAndAlwaysAnswers) {
  struct Case {
    const char* name;
    bool scanLan;
    bool scanThrows;
    bool threadRefused;
    std::vector<LanPrinter> expectedLan;
  };
  const Case cases[] = {
      {"scan on its own thread", true, false, false, kLan},
      {"not asked to scan", false, false, false, {}},
      {"scan broke", true, true, false, {}},
      {"no thread to be had", true, false, true, kLan},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Atomic because the scan may run on the started thread.
    std::atomic<int> scans = 0;
    std::atomic<int> threads = 0;
    DiscoverySources sources{
        .scanLan =
            [&] {
              ++scans;
              if (c.scanThrows) throw std::runtime_error("scan broke");
              return kLan;
            },
        .listSerialPorts = [] { return kSerial; },
        .start = [&](std::function<void()> body) -> std::optional<std::thread> {
          // Refuses by returning nothing, which leaves the scan to the calling thread.
          if (c.threadRefused) return std::nullopt;
          ++threads;
          return std::thread(std::move(body));
        },
    };
    auto printers = discover_printers(c.scanLan, sources);
    EXPECT_EQ(printers.lan, c.expectedLan);
    EXPECT_TRUE(printers.system.empty());
    EXPECT_EQ(printers.serial, kSerial);
    // A scan that throws still counts as done: it is not tried again on the calling thread.
    EXPECT_EQ(scans, c.scanLan ? 1 : 0);
    EXPECT_EQ(threads, c.scanLan && !c.threadRefused ? 1 : 0);
  }
}

TEST(DiscoverPrinters, ListsTheMachinesSerialPortsWithoutScanning) {
  // The real enumeration, which touches no network; whatever ports exist come back.
  auto printers = discover_printers(false);
  EXPECT_TRUE(printers.lan.empty());
  EXPECT_TRUE(printers.system.empty());
  for (const auto& port : printers.serial)
    EXPECT_FALSE(port.port.empty());
}

} // namespace
} // namespace vx::printing
