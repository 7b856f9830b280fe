#pragma once

#include "host/printing/unique_fd.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace vx::printing {

// An open serial port: raw 8N1 without flow control, held exclusively (TIOCEXCL for other users,
// plus an flock because root ignores TIOCEXCL). Works through termios, so a pseudo-terminal can
// stand in for a printer. Closing releases the exclusivity.
class SerialLine {
public:
  struct Opened;

  // Never waits for the device (no carrier wait); the modem lines stay as the driver opens them.
  static Opened open(const std::string& path, std::uint32_t baud);

  SerialLine(SerialLine&&) noexcept = default;
  SerialLine& operator=(SerialLine&&) noexcept = default;
  ~SerialLine();

  // Writes every byte, waiting for the port before each write; gives up when no byte could be
  // written for stallTimeout. Answers 0, or the errno (ETIMEDOUT for a stall).
  int writeAll(std::span<const std::uint8_t> bytes, std::chrono::milliseconds stallTimeout);
  // Waits until the written bytes have left the port; a failure is ignored.
  void drain();
  // Drops bytes not yet transmitted, so a failed job does not hold up the close.
  void discardPending();

private:
  explicit SerialLine(UniqueFd fd) : fd_(std::move(fd)) {}

  UniqueFd fd_;
  bool exclusive_ = false;
};

struct SerialLine::Opened {
  std::optional<SerialLine> line;
  std::string error; // description of the failure when line is empty
};

} // namespace vx::printing
