#pragma once

// Loopback stand-ins for printers, shared by the printing tests.

#include "host/printing/unique_fd.h"

#include <arpa/inet.h>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <optional>
#include <poll.h>
#include <pty.h>
#include <string>
#include <sys/socket.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace vx::printing::testing {

// A listening TCP socket on a loopback address, on a port of its own choosing unless given one.
class LoopbackListener {
public:
  // Empty when the address or port cannot be bound (for instance no IPv6 loopback).
  static std::optional<LoopbackListener> open(const std::string& address, std::uint16_t port = 0,
                                              int receiveBuffer = 0) {
    sockaddr_storage storage{};
    socklen_t length = 0;
    if (address.find(':') != std::string::npos) {
      auto* inet6 = reinterpret_cast<sockaddr_in6*>(&storage);
      inet6->sin6_family = AF_INET6;
      inet6->sin6_port = htons(port);
      if (::inet_pton(AF_INET6, address.c_str(), &inet6->sin6_addr) != 1) return std::nullopt;
      length = sizeof(sockaddr_in6);
    } else {
      auto* inet = reinterpret_cast<sockaddr_in*>(&storage);
      inet->sin_family = AF_INET;
      inet->sin_port = htons(port);
      if (::inet_pton(AF_INET, address.c_str(), &inet->sin_addr) != 1) return std::nullopt;
      length = sizeof(sockaddr_in);
    }
    UniqueFd fd(::socket(storage.ss_family, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!fd) return std::nullopt;
    if (receiveBuffer > 0) {
      ::setsockopt(fd.get(), SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    }
    if (::bind(fd.get(), reinterpret_cast<sockaddr*>(&storage), length) != 0) return std::nullopt;
    if (::listen(fd.get(), 16) != 0) return std::nullopt;
    socklen_t size = sizeof storage;
    ::getsockname(fd.get(), reinterpret_cast<sockaddr*>(&storage), &size);
    auto bound = storage.ss_family == AF_INET6
                     ? reinterpret_cast<sockaddr_in6*>(&storage)->sin6_port
                     : reinterpret_cast<sockaddr_in*>(&storage)->sin_port;
    return LoopbackListener(std::move(fd), ntohs(bound));
  }

  std::uint16_t port() const { return port_; }
  int fd() const { return fd_.get(); }

  // Whether a client has connected (the kernel completes the handshake before accept).
  bool hasPendingConnection() const {
    pollfd entry{fd_.get(), POLLIN, 0};
    return ::poll(&entry, 1, 0) == 1;
  }

private:
  LoopbackListener(UniqueFd fd, std::uint16_t port) : fd_(std::move(fd)), port_(port) {}
  UniqueFd fd_;
  std::uint16_t port_ = 0;
};

// Accepts one connection on a thread and keeps everything it receives until the peer closes.
class ReceivingPrinter {
public:
  explicit ReceivingPrinter(const LoopbackListener& listener)
      : thread_([this, fd = listener.fd()] { receive(fd); }) {}
  ~ReceivingPrinter() {
    if (thread_.joinable()) thread_.join();
  }

  // Waits for the peer to close; empty when no connection came within the bound.
  std::optional<std::vector<std::uint8_t>> received() {
    if (thread_.joinable()) thread_.join();
    return received_;
  }

private:
  void receive(int listenFd) {
    pollfd entry{listenFd, POLLIN, 0};
    if (::poll(&entry, 1, 10'000) != 1) return;
    UniqueFd client(::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC));
    if (!client) return;
    std::vector<std::uint8_t> bytes;
    std::uint8_t buffer[65536];
    for (;;) {
      ssize_t count = ::read(client.get(), buffer, sizeof buffer);
      if (count < 0 && errno == EINTR) continue;
      if (count <= 0) break;
      bytes.insert(bytes.end(), buffer, buffer + count);
    }
    received_ = std::move(bytes);
  }

  std::optional<std::vector<std::uint8_t>> received_;
  std::thread thread_;
};

// A pseudo-terminal standing in for a serial printer: the port is the slave's path, the printer
// reads from the master. The slave stays open here, so its settings can be read after a job.
class PseudoTerminal {
public:
  PseudoTerminal() {
    int master = -1;
    int slave = -1;
    char name[256] = {};
    if (::openpty(&master, &slave, name, nullptr, nullptr) == 0) {
      master_.reset(master);
      slave_.reset(slave);
      path_ = name;
    }
  }

  bool ok() const { return static_cast<bool>(master_) && static_cast<bool>(slave_); }
  const std::string& path() const { return path_; }
  int slave() const { return slave_.get(); }
  void closeMaster() { master_.reset(); }

  // The slave's settings as the last writer left them.
  termios settings() const {
    termios settings{};
    ::tcgetattr(slave_.get(), &settings);
    return settings;
  }

  // Reads what reached the printer: count bytes, or fewer if none arrive for a second.
  std::vector<std::uint8_t> read(std::size_t count) {
    std::vector<std::uint8_t> bytes;
    while (bytes.size() < count) {
      pollfd entry{master_.get(), POLLIN, 0};
      if (::poll(&entry, 1, 1000) != 1) break;
      std::uint8_t buffer[4096];
      ssize_t got = ::read(master_.get(), buffer, std::min(sizeof buffer, count - bytes.size()));
      if (got <= 0) break;
      bytes.insert(bytes.end(), buffer, buffer + got);
    }
    return bytes;
  }

  // Whether anything is waiting to be read by the printer.
  bool hasPendingOutput() const {
    pollfd entry{master_.get(), POLLIN, 0};
    return ::poll(&entry, 1, 0) == 1;
  }

private:
  UniqueFd master_;
  UniqueFd slave_;
  std::string path_;
};

inline std::vector<std::uint8_t> everyByteValue() {
  std::vector<std::uint8_t> bytes(256);
  for (int i = 0; i < 256; ++i)
    bytes[i] = static_cast<std::uint8_t>(i);
  return bytes;
}

inline std::vector<std::uint8_t> patternBytes(std::size_t size) {
  std::vector<std::uint8_t> bytes(size);
  for (std::size_t i = 0; i < size; ++i)
    bytes[i] = static_cast<std::uint8_t>((i * 7 + i / 251) & 0xff);
  return bytes;
}

} // namespace vx::printing::testing
