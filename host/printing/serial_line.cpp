/*
 * Opens a serial device in raw mode for one user at a time and writes to it with a limit on
 * stalls. Opening checks the rate, takes a lock, configures the line and then claims the tty, so a
 * line locked by another program is refused before its settings change. The descriptor is
 * non-blocking, and writeAll depends on that: it waits in poll, never inside write. The destructor
 * gives up the exclusive claim only if open obtained it.
 */
#include "host/printing/serial_line.h"

#include "host/printing/system_error_text.h"

#include <cerrno>
#include <fcntl.h>
#include <fmt/format.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>

namespace vx::printing {
namespace {

using Clock = std::chrono::steady_clock;

struct BaudSpeed {
  std::uint32_t baud;
  speed_t speed;
};

// termios takes only the rates it names.
constexpr BaudSpeed kSpeeds[] = {
    {50, B50},           {75, B75},         {110, B110},       {134, B134},     {150, B150},
    {200, B200},         {300, B300},       {600, B600},       {1200, B1200},   {1800, B1800},
    {2400, B2400},       {4800, B4800},     {9600, B9600},     {19200, B19200}, {38400, B38400},
    {57600, B57600},     {115200, B115200}, {230400, B230400},
#ifdef B460800
    {460800, B460800},
#endif
#ifdef B500000
    {500000, B500000},
#endif
#ifdef B576000
    {576000, B576000},
#endif
#ifdef B921600
    {921600, B921600},
#endif
#ifdef B1000000
    {1000000, B1000000},
#endif
#ifdef B1152000
    {1152000, B1152000},
#endif
#ifdef B1500000
    {1500000, B1500000},
#endif
#ifdef B2000000
    {2000000, B2000000},
#endif
#ifdef B2500000
    {2500000, B2500000},
#endif
#ifdef B3000000
    {3000000, B3000000},
#endif
#ifdef B3500000
    {3500000, B3500000},
#endif
#ifdef B4000000
    {4000000, B4000000},
#endif
};

std::optional<speed_t> termiosSpeed(std::uint32_t baud) {
  for (const auto& entry : kSpeeds) {
    if (entry.baud == baud) return entry.speed;
  }
  return std::nullopt;
}

int millisecondsLeft(Clock::time_point deadline) {
  auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
  // Rounding up turns 0.4 ms into 1, so poll does not spin on zero just before the deadline. A
  // past deadline gives 0, because a negative timeout would make poll wait forever.
  return left > 0 ? static_cast<int>(left) : 0;
}

// 0 or the errno of the failing call.
int configure(int fd, speed_t speed) {
  termios settings{};
  if (::tcgetattr(fd, &settings) != 0) return errno;
  ::cfmakeraw(&settings);
  // cfmakeraw leaves IXOFF and IXANY alone. With software flow control on, XON and XOFF bytes
  // would be acted on or inserted by the driver instead of passing as data.
  settings.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
  // CSIZE is a mask over the size bits and must be cleared before CS8 is set. The result is 8 data
  // bits, no parity, one stop bit and no hardware flow control.
  settings.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB | CRTSCTS);
  // CLOCAL ignores the modem status lines, so a cable without carrier detect still works.
  settings.c_cflag |= CS8 | CLOCAL | CREAD;
  settings.c_cc[VMIN] = 0;
  settings.c_cc[VTIME] = 0;
  if (::cfsetispeed(&settings, speed) != 0 || ::cfsetospeed(&settings, speed) != 0) return errno;
  if (::tcsetattr(fd, TCSANOW, &settings) != 0) return errno;
  return 0;
}

} // namespace

SerialLine::Opened SerialLine::open(const std::string& path, std::uint32_t baud) {
  auto speed = termiosSpeed(baud);
  if (!speed) return {std::nullopt, fmt::format("unsupported baud rate {}", baud)};

  // O_NOCTTY keeps the device from becoming the controlling terminal, and O_NONBLOCK keeps open
  // from waiting for a carrier.
  UniqueFd fd(::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
  if (!fd) return {std::nullopt, systemErrorText(errno)};
  if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
    // Held by another program: say so as the system does for an exclusive tty.
    int error = errno == EWOULDBLOCK ? EBUSY : errno;
    return {std::nullopt, systemErrorText(error)};
  }

  if (int error = configure(fd.get(), *speed); error != 0) {
    return {std::nullopt, systemErrorText(error)};
  }
  SerialLine line(std::move(fd));
  if (::ioctl(line.fd_.get(), TIOCEXCL) != 0) return {std::nullopt, systemErrorText(errno)};
  // Set only after TIOCEXCL succeeds, as the destructor reads it to decide whether there is a
  // claim to release.
  line.exclusive_ = true;
  return {std::move(line), {}};
}

SerialLine::~SerialLine() {
  // The tty outlives this descriptor when others hold it open; leave it usable for them.
  if (fd_ && exclusive_) ::ioctl(fd_.get(), TIOCNXCL);
}

int SerialLine::writeAll(std::span<const std::uint8_t> bytes,
                         std::chrono::milliseconds stallTimeout) {
  // Limits the time without progress, not the whole job: with a 5 s limit, a printer that takes
  // some bytes every 4 s can go on indefinitely.
  auto deadline = Clock::now() + stallTimeout;
  while (!bytes.empty()) {
    pollfd entry{fd_.get(), POLLOUT, 0};
    int ready = ::poll(&entry, 1, millisecondsLeft(deadline));
    if (ready < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (ready == 0) return ETIMEDOUT;
    ssize_t written = ::write(fd_.get(), bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      if (errno != EAGAIN && errno != EWOULDBLOCK) return errno;
      // Reported ready yet nothing goes: a hung-up line would spin here until the deadline.
      if ((entry.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) return EIO;
      continue;
    }
    // A write of zero bytes is no progress and leaves the deadline where it was.
    if (written > 0) deadline = Clock::now() + stallTimeout;
    bytes = bytes.subspan(static_cast<std::size_t>(written));
  }
  return 0;
}

void SerialLine::drain() {
  // Waits until the output has been transmitted, with no deadline of its own. A signal restarts
  // the wait; any other error ends it unreported.
  while (::tcdrain(fd_.get()) != 0 && errno == EINTR) {
  }
}

// Drops output that was written but not yet transmitted; TCOFLUSH leaves received input alone.
void SerialLine::discardPending() {
  ::tcflush(fd_.get(), TCOFLUSH);
}

} // namespace vx::printing
