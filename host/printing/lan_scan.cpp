/*
 * Finds the hosts in the own address's /24 that accept a TCP connection on one port. The
 * candidates are split into chunks; a chunk gets one thread per address and is joined before the
 * next begins, which keeps at most 64 probe threads alive. Answers are collected in candidate
 * order and then sorted by host. Probes that throw and threads that do not start are absorbed on
 * the way, so the other addresses are still tried.
 */
#include "host/printing/lan_scan.h"

#include "host/printing/own_address.h"
#include "host/printing/tcp_connect.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <netinet/in.h>
#include <optional>
#include <thread>

namespace vx::printing {
namespace {

std::optional<LanPrinter> probe(const Ipv4Address& address, std::uint16_t port,
                                const Connector& connect) {
  try {
    if (connect(address, port, kProbeTimeout)) return LanPrinter{address.toString(), port};
  } catch (...) {
    // A probe that fails in any way counts as no printer at that address.
  }
  return std::nullopt;
}

// Reduces a starter that throws, returns nothing or returns a thread that is not joinable to one
// case, so probeChunk needs a single fallback.
std::optional<std::thread> tryStart(const ThreadStarter& start, std::function<void()> body) {
  try {
    auto thread = start(std::move(body));
    if (thread && thread->joinable()) return thread;
  } catch (...) {
  }
  return std::nullopt;
}

std::vector<LanPrinter> probeChunk(const std::vector<Ipv4Address>& chunk, std::uint16_t port,
                                   const Connector& connect, const ThreadStarter& start) {
  // One slot per candidate: each thread writes only its own, and join() publishes it.
  std::vector<std::optional<LanPrinter>> answers(chunk.size());
  std::vector<std::thread> threads;
  // Reserved up front so that push_back does not allocate once threads run: an exception there
  // would destroy joinable threads, which ends the process.
  threads.reserve(chunk.size());
  for (std::size_t i = 0; i < chunk.size(); ++i) {
    // The references stay valid because all threads are joined before this function returns. The
    // index is copied, since the loop changes it while threads run.
    auto body = [&answers, &chunk, &connect, port, i] {
      answers[i] = probe(chunk[i], port, connect);
    };
    if (auto thread = tryStart(start, body)) {
      threads.push_back(std::move(*thread));
    } else {
      // tryStart was given a copy, so body can still be called here.
      body();
    }
  }
  for (auto& thread : threads)
    thread.join();

  std::vector<LanPrinter> found;
  for (auto& answer : answers) {
    if (answer) found.push_back(std::move(*answer));
  }
  return found;
}

} // namespace

bool tcpPortAccepts(const Ipv4Address& address, std::uint16_t port,
                    std::chrono::milliseconds timeout) {
  sockaddr_storage storage{};
  auto* inet = reinterpret_cast<sockaddr_in*>(&storage);
  inet->sin_family = AF_INET;
  inet->sin_port = htons(port);
  // The octets are already in network order, so unlike the port they need no conversion.
  std::memcpy(&inet->sin_addr.s_addr, address.octets.data(), 4);
  return connectWithTimeout(storage, sizeof(sockaddr_in), timeout).error == 0;
}

std::vector<std::vector<Ipv4Address>> lanScanChunks(const Ipv4Address& ownAddress) {
  std::vector<std::vector<Ipv4Address>> chunks;
  // Runs start at 1, 65, 129 and 193. The last one is cut off at 254 and so covers 62 octets.
  for (int first = 1; first <= 254; first += static_cast<int>(kProbeChunkSize)) {
    int last = std::min(254, first + static_cast<int>(kProbeChunkSize) - 1);
    std::vector<Ipv4Address> chunk;
    for (int octet = first; octet <= last; ++octet) {
      Ipv4Address candidate = ownAddress;
      candidate.octets[3] = static_cast<std::uint8_t>(octet);
      if (candidate != ownAddress) chunk.push_back(candidate);
    }
    chunks.push_back(std::move(chunk));
  }
  return chunks;
}

std::vector<LanPrinter> scan_lan_9100() {
  auto ownAddress = lanScanOwnAddress([](const char* name) { return std::getenv(name); },
                                      ownAddressFromDefaultRoute);
  if (!ownAddress) return {};
  return scan_lan_9100(*ownAddress, kRawPrintPort, tcpPortAccepts);
}

std::vector<LanPrinter> scan_lan_9100(const Ipv4Address& ownAddress, std::uint16_t port,
                                      const Connector& connect, const ThreadStarter& start) {
  std::vector<LanPrinter> printers;
  for (const auto& chunk : lanScanChunks(ownAddress)) {
    auto found = probeChunk(chunk, port, connect, start);
    printers.insert(printers.end(), std::make_move_iterator(found.begin()),
                    std::make_move_iterator(found.end()));
  }
  // Text order, as the interface lists them (so .10 comes before .2).
  std::stable_sort(printers.begin(), printers.end(),
                   [](const LanPrinter& a, const LanPrinter& b) { return a.host < b.host; });
  return printers;
}

} // namespace vx::printing
