/*
 * Starts a non-blocking connect and waits for it with poll, so that the caller's timeout applies
 * and not the system's own. The deadline is fixed once at the start, so interrupted waits do not
 * extend it. The socket is handed over only after it is blocking again.
 */
#include "host/printing/tcp_connect.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>

namespace vx::printing {
namespace {

using Clock = std::chrono::steady_clock;

// Rounds up, so 0.4 ms left polls for 1 ms and does not time out early. A passed deadline gives 0,
// because poll takes a negative timeout as no limit.
int millisecondsLeft(Clock::time_point deadline) {
  auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

// Waits for a non-blocking connect to finish; answers its errno (0 when connected).
int awaitConnect(int fd, Clock::time_point deadline) {
  for (;;) {
    pollfd entry{fd, POLLOUT, 0};
    int ready = ::poll(&entry, 1, millisecondsLeft(deadline));
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) return errno;
    if (ready == 0) return ETIMEDOUT;
    int error = 0;
    socklen_t size = sizeof error;
    // Being writable only means the attempt has ended; SO_ERROR tells whether it succeeded.
    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0) return errno;
    return error;
  }
}

} // namespace

TcpConnection connectWithTimeout(const sockaddr_storage& address, socklen_t length,
                                 std::chrono::milliseconds timeout) {
  auto deadline = Clock::now() + timeout;
  UniqueFd fd(::socket(address.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  if (!fd) return {{}, errno};
  if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), length) != 0) {
    // An interrupted non-blocking connect carries on in the background, like one in progress.
    if (errno != EINPROGRESS && errno != EINTR) return {{}, errno};
    if (int error = awaitConnect(fd.get(), deadline); error != 0) return {{}, error};
  }
  int flags = ::fcntl(fd.get(), F_GETFL);
  if (flags < 0 || ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) return {{}, errno};
  return {std::move(fd), 0};
}

} // namespace vx::printing
