/*
 * Parses a numeric host, connects within a bound, sets a send timeout on the socket and writes the
 * bytes with sendAll. The steps must run in this order, because the timeout set on the socket is
 * what lets sendAll notice a stalled printer. A step that fails ends the job at once with a
 * sentence naming that step, and bytes sent before a write error are not taken back.
 */
#include "host/printing/network_print.h"

#include "host/printing/system_error_text.h"
#include "host/printing/tcp_connect.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fmt/format.h>
#include <netinet/in.h>
#include <optional>
#include <sys/socket.h>
#include <sys/time.h>

namespace vx::printing {
namespace {

struct SocketAddress {
  sockaddr_storage storage{};
  socklen_t length = 0;
};

std::optional<SocketAddress> parseSocketAddress(const std::string& host, std::uint16_t port) {
  SocketAddress address;
  // The size test comes first because front() and back() are undefined on an empty string. "[::1]"
  // has 5 characters, so substr(1, 3) yields "::1"; a bare "::1" falls through to the IPv4 parse
  // and is refused.
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
    auto* inet6 = reinterpret_cast<sockaddr_in6*>(&address.storage);
    std::string inner = host.substr(1, host.size() - 2);
    if (::inet_pton(AF_INET6, inner.c_str(), &inet6->sin6_addr) != 1) return std::nullopt;
    inet6->sin6_family = AF_INET6;
    inet6->sin6_port = htons(port);
    address.length = sizeof(sockaddr_in6);
    return address;
  }
  auto* inet = reinterpret_cast<sockaddr_in*>(&address.storage);
  // inet_pton wants all four decimal parts, so short forms such as "127.1" fail here.
  if (::inet_pton(AF_INET, host.c_str(), &inet->sin_addr) != 1) return std::nullopt;
  inet->sin_family = AF_INET;
  inet->sin_port = htons(port);
  address.length = sizeof(sockaddr_in);
  return address;
}

// Answers 0 once every byte is written, else the errno (ETIMEDOUT for a stalled write).
int sendAll(int fd, std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    // Without MSG_NOSIGNAL, a printer that closes early would raise SIGPIPE and could end the
    // process; with it, send fails with EPIPE.
    ssize_t written = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (written < 0) {
      if (errno == EINTR) continue;
      // An expired SO_SNDTIMEO surfaces as EAGAIN, whose text would tell the user nothing about a
      // timeout.
      return errno == EAGAIN || errno == EWOULDBLOCK ? ETIMEDOUT : errno;
    }
    bytes = bytes.subspan(static_cast<std::size_t>(written));
  }
  return 0;
}

} // namespace

PrintOutcome print_escpos(const std::string& host, std::uint16_t port,
                          std::span<const std::uint8_t> bytes,
                          const NetworkPrintTimeouts& timeouts) {
  auto address = parseSocketAddress(host, port);
  if (!address) {
    return PrintOutcome::failed(fmt::format(
        "invalid printer address: {}:{} is not an IPv4 address or a bracketed IPv6 address "
        "followed by a port",
        host, port));
  }

  auto connection = connectWithTimeout(address->storage, address->length, timeouts.connect);
  if (!connection.socket) {
    return PrintOutcome::failed(fmt::format("could not reach printer at {}:{} - {}", host, port,
                                            systemErrorText(connection.error)));
  }

  auto micros = std::chrono::duration_cast<std::chrono::microseconds>(timeouts.write).count();
  // tv_usec must stay below one million, hence the split: 1500 ms is 1500000 microseconds, giving
  // 1 s and 500000. A zero timeval means no timeout.
  timeval writeTimeout{static_cast<time_t>(micros / 1'000'000),
                       static_cast<suseconds_t>(micros % 1'000'000)};
  if (::setsockopt(connection.socket.get(), SOL_SOCKET, SO_SNDTIMEO, &writeTimeout,
                   sizeof writeTimeout) != 0) {
    return PrintOutcome::failed(
        fmt::format("could not configure printer socket: {}", systemErrorText(errno)));
  }

  if (int error = sendAll(connection.socket.get(), bytes); error != 0) {
    return PrintOutcome::failed(fmt::format("printer write failed: {}", systemErrorText(error)));
  }
  return PrintOutcome::done();
}

} // namespace vx::printing
