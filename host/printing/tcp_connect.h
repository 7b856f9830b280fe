#pragma once

#include "host/printing/unique_fd.h"

#include <chrono>
#include <sys/socket.h>

namespace vx::printing {

struct TcpConnection {
  UniqueFd socket; // connected and blocking; empty on failure
  int error = 0;   // errno of the failure (ETIMEDOUT when the time ran out)
};

// Opens a TCP connection to a numeric socket address, giving up after the timeout.
TcpConnection connectWithTimeout(const sockaddr_storage& address, socklen_t length,
                                 std::chrono::milliseconds timeout);

} // namespace vx::printing
