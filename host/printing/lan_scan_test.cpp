/*
 * Checks how a /24 is cut into chunks and how a scan works through them, first against loopback
 * listeners and then with threads that do not start. In the scan test the starter and the
 * connector both write to one ScanLog, and a thread-local index ties a probe to the start it runs
 * under. Once the scan has returned, the log is read back to check the order of the octets and
 * that a chunk waited for the one before it.
 */
#include "host/printing/lan_scan.h"
#include "host/printing/loopback_test_support.h"

#include <atomic>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <mutex>
#include <set>
#include <stdexcept>

namespace vx::printing {
namespace {

using ::testing::ElementsAre;
using ::testing::Pointwise;

// The text must be a valid address, because the parse result is dereferenced unchecked.
Ipv4Address address(const char* text) {
  return *Ipv4Address::parse(text);
}

TEST(LanScanChunks, CoverTheSubnetInRunsOf64WithoutTheOwnAddress) {
  struct Case {
    const char* own;
    std::vector<std::size_t> sizes;
  };
  // The own octet shortens only the run it falls in: 77 lies in 65 to 128, which leaves 63 there,
  // and 254 cuts the last run from 62 to 61. Octets 0 and 255 are never candidates, so those own
  // addresses remove nothing.
  for (const Case& c : {Case{"192.168.1.77", {64, 63, 64, 62}}, Case{"127.0.0.0", {64, 64, 64, 62}},
                        Case{"127.0.0.255", {64, 64, 64, 62}}, Case{"10.1.2.1", {63, 64, 64, 62}},
                        Case{"10.1.2.254", {64, 64, 64, 61}}}) {
    SCOPED_TRACE(c.own);
    auto own = address(c.own);
    auto chunks = lanScanChunks(own);
    std::vector<std::size_t> sizes;
    std::vector<int> octets;
    for (const auto& chunk : chunks) {
      sizes.push_back(chunk.size());
      for (const auto& candidate : chunk) {
        EXPECT_EQ(std::vector(candidate.octets.begin(), candidate.octets.begin() + 3),
                  std::vector(own.octets.begin(), own.octets.begin() + 3));
        octets.push_back(candidate.octets[3]);
      }
    }
    EXPECT_EQ(sizes, c.sizes);
    std::vector<int> expected;
    for (int octet = 1; octet <= 254; ++octet) {
      if (octet != own.octets[3]) expected.push_back(octet);
    }
    EXPECT_EQ(octets, expected);
  }
}

// Which start a probe belongs to, so the test can tell chunks apart from the outside.
thread_local int currentStart = -1;

struct ScanLog {
  std::mutex mutex;
  int starts = 0;
  int finishedProbes = 0;
  // How many probes had finished when a start was requested; this is what shows that the earlier
  // chunk was joined.
  std::vector<int> finishedAtStart; // by start index
  // The octet probed under a start, or -1 while it has probed none.
  std::vector<int> octetOfStart = std::vector<int>(256, -1);
  std::vector<std::uint16_t> probedPorts;
  std::vector<std::chrono::milliseconds> timeouts;
};

TEST(LanScan, ProbesTheSubnetChunkByChunkAndSortsAnswersAsText) {
  auto printerAt5 = testing::LoopbackListener::open("127.0.0.5");
  ASSERT_TRUE(printerAt5);
  std::uint16_t port = printerAt5->port();
  // A scan tries a single port on all addresses, so the other two listeners must take the port the
  // first one got.
  auto printerAt20 = testing::LoopbackListener::open("127.0.0.20", port);
  auto printerAt100 = testing::LoopbackListener::open("127.0.0.100", port);
  ASSERT_TRUE(printerAt20 && printerAt100) << "port " << port << " taken on 127.0.0.20/.100";

  ScanLog log;
  ThreadStarter starter = [&](std::function<void()> body) -> std::optional<std::thread> {
    std::lock_guard lock(log.mutex);
    // The number is given out on the scanning thread, in start order, and then stored in the new
    // thread for the connector to find.
    int index = log.starts++;
    log.finishedAtStart.push_back(log.finishedProbes);
    return std::thread([body = std::move(body), index] {
      currentStart = index;
      body();
    });
  };
  Connector connector = [&](const Ipv4Address& candidate, std::uint16_t probedPort,
                            std::chrono::milliseconds timeout) {
    // Connects before taking the lock, so that the probes of a chunk can overlap.
    bool accepted = tcpPortAccepts(candidate, probedPort, timeout);
    std::lock_guard lock(log.mutex);
    // A start may probe only once. On a thread without a number, at(-1) throws; the scan takes
    // that for no printer, and the probe total below comes out short.
    EXPECT_EQ(log.octetOfStart.at(currentStart), -1);
    log.octetOfStart.at(currentStart) = candidate.octets[3];
    log.probedPorts.push_back(probedPort);
    log.timeouts.push_back(timeout);
    ++log.finishedProbes;
    return accepted;
  };

  auto printers = scan_lan_9100(address("127.0.0.77"), port, connector, starter);

  EXPECT_THAT(printers, ElementsAre(LanPrinter{"127.0.0.100", port}, LanPrinter{"127.0.0.20", port},
                                    LanPrinter{"127.0.0.5", port}));
  // Octets 1 to 254 without the own 77.
  ASSERT_EQ(log.starts, 253);
  EXPECT_EQ(log.finishedProbes, 253);
  EXPECT_EQ(std::set(log.probedPorts.begin(), log.probedPorts.end()), std::set{port});
  EXPECT_EQ(std::set(log.timeouts.begin(), log.timeouts.end()),
            std::set{std::chrono::milliseconds(250)});

  // Starts go up the octets, skip the own one, and each chunk waits for the one before.
  const int probesBeforeChunk[] = {0, 64, 127, 191};
  int threadsInSecondChunk = 0;
  for (int start = 0; start < log.starts; ++start) {
    int octet = log.octetOfStart[start];
    ASSERT_GE(octet, 1);
    ASSERT_LE(octet, 254);
    EXPECT_NE(octet, 77);
    if (start > 0) {
      EXPECT_GT(octet, log.octetOfStart[start - 1]);
    }
    // Octets 1 to 64 give chunk 0, 65 to 128 give chunk 1, and so on.
    int chunk = (octet - 1) / 64;
    if (chunk == 1) ++threadsInSecondChunk;
    // A lower bound, since probes of the same chunk may have finished already. For the last chunk
    // it is 64 + 63 + 64 = 191.
    EXPECT_GE(log.finishedAtStart[start], probesBeforeChunk[chunk]) << "start " << start;
  }
  EXPECT_EQ(threadsInSecondChunk, 63);
}

TEST(LanScan, AnswersWhenThreadsCannotBeStarted) {
  // A device on any of these octets "answers"; no packet leaves the process.
  Connector connector = [](const Ipv4Address& candidate, std::uint16_t, std::chrono::milliseconds) {
    int octet = candidate.octets[3];
    // Octet 33 throws although the line below would let it answer, so its absence from the result
    // shows that a broken probe counts as no printer.
    if (octet == 33) throw std::runtime_error("probe broke");
    return octet == 5 || octet == 20 || octet == 100 || octet == 33;
  };
  struct Case {
    const char* name;
    ThreadStarter starter;
  };
  std::atomic<int> attempts = 0;
  const Case cases[] = {
      {"every start refused", [](std::function<void()>) { return std::optional<std::thread>(); }},
      {"every other start refused",
       [&attempts](std::function<void()> body) -> std::optional<std::thread> {
         // Refuses the first attempt and every second one after it, so probes on the calling
         // thread mix with probes on started threads.
         if (attempts++ % 2 == 0) return std::nullopt;
         return std::thread(std::move(body));
       }},
      {"starter throws",
       [](std::function<void()>) -> std::optional<std::thread> {
         throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::atomic<int> probes = 0;
    auto counting = [&](const Ipv4Address& a, std::uint16_t p, std::chrono::milliseconds t) {
      ++probes;
      return connector(a, p, t);
    };
    auto printers = scan_lan_9100(address("127.0.0.0"), 9100, counting, c.starter);
    EXPECT_THAT(printers,
                ElementsAre(LanPrinter{"127.0.0.100", 9100}, LanPrinter{"127.0.0.20", 9100},
                            LanPrinter{"127.0.0.5", 9100}));
    // The own octet 0 is not a candidate, so nothing is left out and 254 probes run, whether a
    // thread or the caller does them.
    EXPECT_EQ(probes, 254);
  }
}

} // namespace
} // namespace vx::printing
