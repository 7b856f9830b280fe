#pragma once

#include "host/printing/ipv4_address.h"
#include "host/printing/printer_records.h"
#include "host/printing/thread_starter.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <vector>

namespace vx::printing {

inline constexpr std::uint16_t kRawPrintPort = 9100;
inline constexpr std::chrono::milliseconds kProbeTimeout{250};
inline constexpr std::size_t kProbeChunkSize = 64;

// Answers whether a TCP connection to the address and port could be opened within the timeout.
using Connector =
    std::function<bool(const Ipv4Address& address, std::uint16_t port, std::chrono::milliseconds)>;

// Connects and closes at once; nothing is sent or read.
bool tcpPortAccepts(const Ipv4Address& address, std::uint16_t port,
                    std::chrono::milliseconds timeout);

// The candidates of a scan from the given own address, in the chunks they are probed in: the last
// octets 1 to 254 of its /24 in runs of 64, the own address left out of its run.
std::vector<std::vector<Ipv4Address>> lanScanChunks(const Ipv4Address& ownAddress);

// Probes the /24 of the own address on the raw print port. The own address comes from the default
// route, or from VENDRIX_LAN_SCAN_ADDRESS. Never fails: every failure yields an empty list.
std::vector<LanPrinter> scan_lan_9100();

// The scan itself: one short-lived thread per candidate, a chunk at a time, each chunk joined
// before the next starts; answers sorted by host as text. A candidate whose thread cannot be
// started is probed on the calling thread instead.
std::vector<LanPrinter> scan_lan_9100(const Ipv4Address& ownAddress, std::uint16_t port,
                                      const Connector& connect,
                                      const ThreadStarter& start = startThread);

} // namespace vx::printing
