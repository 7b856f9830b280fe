/*
 * Runs print_escpos_serial against pseudo-terminals: the job opens the terminal by its path, while
 * the test keeps a slave descriptor of its own to query settings and exclusivity and reads back
 * what was printed. Tests that need a write to stall first suspend output with tcflow. Where they
 * must act during that stall, the job runs on another thread and waitUntilHeld tells when it has
 * the port.
 */
#include "host/printing/loopback_test_support.h"
#include "host/printing/serial_print.h"

#include <fcntl.h>
#include <future>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/ioctl.h>

namespace vx::printing {
namespace {

using testing::PseudoTerminal;
using namespace std::chrono_literals;

// A pseudo-terminal has no adapter buffer to empty, so the pause after draining is dropped.
constexpr SerialPrintTimings kQuick{.writeTimeout = 5000ms, .settle = 0ms};

// Exclusive mode belongs to the terminal, not to a descriptor, so the test's own descriptor sees
// what the job has set. A failed query counts as not held.
bool heldExclusively(int fd) {
  int exclusive = 0;
  return ::ioctl(fd, TIOCGEXCL, &exclusive) == 0 && exclusive != 0;
}

// Spins until the print job has the port configured and is about to write (it sets TIOCEXCL last),
// so that the test neither sleeps nor takes a lock of its own that could race the job's.
bool waitUntilHeld(const PseudoTerminal& pty) {
  // The limit turns a job that never takes the port into a failed assertion instead of an endless
  // loop.
  auto giveUp = std::chrono::steady_clock::now() + 10s;
  while (!heldExclusively(pty.slave())) {
    if (std::chrono::steady_clock::now() > giveUp) return false;
    std::this_thread::yield();
  }
  return true;
}

TEST(PrintEscposSerial, DeliversTheBytesRawAt8N1AndTheRequestedRate) {
  struct Case {
    std::optional<std::uint32_t> baud;
    speed_t expected;
  };
  for (const Case& c : {Case{std::nullopt, B9600}, Case{115200, B115200}, Case{19200, B19200}}) {
    SCOPED_TRACE(c.baud ? std::to_string(*c.baud) : "null");
    PseudoTerminal pty;
    ASSERT_TRUE(pty.ok());
    auto bytes = testing::everyByteValue(); // '\n' and XON/XOFF included, none translated
    auto outcome = print_escpos_serial(pty.path(), c.baud, bytes, kQuick);
    ASSERT_TRUE(outcome.ok()) << outcome.error();
    EXPECT_EQ(pty.read(bytes.size()), bytes);
    EXPECT_FALSE(pty.hasPendingOutput());

    termios settings = pty.settings();
    EXPECT_EQ(cfgetospeed(&settings), c.expected);
    EXPECT_EQ(cfgetispeed(&settings), c.expected);
    EXPECT_EQ(settings.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    // Together with CS8, no parity and a single stop bit make 8N1; CRTSCTS covers hardware flow
    // control and the next line the software kind.
    EXPECT_EQ(settings.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);
    EXPECT_EQ(settings.c_iflag & (IXON | IXOFF), 0u);
    EXPECT_EQ(settings.c_oflag & OPOST, 0u);
    EXPECT_EQ(settings.c_lflag & (ICANON | ECHO), 0u);
    // The test's slave descriptor keeps the terminal open, so the flag would outlast the job's
    // close unless the job cleared it.
    EXPECT_FALSE(heldExclusively(pty.slave())) << "exclusivity outlived the job";
  }
}

TEST(PrintEscposSerial, ReportsAPortItCannotOpen) {
  PseudoTerminal pty;
  ASSERT_TRUE(pty.ok());
  // Another program holds the port; an flock binds root as well.
  UniqueFd other(::open(pty.path().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC));
  // An flock belongs to the open file description, so the job's separate open conflicts with this
  // one even within the same process.
  ASSERT_EQ(::flock(other.get(), LOCK_EX | LOCK_NB), 0);

  struct Case {
    std::string port;
    std::optional<std::uint32_t> baud;
    std::string expected;
  };
  // The lock is held throughout, yet the last two cases expect the baud error and not the busy
  // one: the rate has to be refused before the lock is tried.
  const Case cases[] = {
      {pty.path(), std::nullopt, "could not open " + pty.path() + " - Device or resource busy"},
      {"/dev/vendrix-no-such-port", std::nullopt,
       "could not open /dev/vendrix-no-such-port - No such file or directory"},
      {"/dev/null", std::nullopt, "could not open /dev/null - Inappropriate ioctl for device"},
      {pty.path(), 12345, "could not open " + pty.path() + " - unsupported baud rate 12345"},
      {pty.path(), 0, "could not open " + pty.path() + " - unsupported baud rate 0"},
  };
  std::vector<std::uint8_t> bytes = {0x1b, 0x40};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(print_escpos_serial(c.port, c.baud, bytes, kQuick).error(), c.expected);
  }
  EXPECT_FALSE(pty.hasPendingOutput());
}

TEST(PrintEscposSerial, HoldsThePortExclusivelyWhileWriting) {
  PseudoTerminal pty;
  ASSERT_TRUE(pty.ok());
  // Suspends output for the whole terminal, so writes through the job's descriptor stall too.
  ASSERT_EQ(::tcflow(pty.slave(), TCOOFF), 0); // the printer is not taking data yet
  auto first = testing::patternBytes(16);
  // With ten seconds allowed for a stall, the first job is still waiting when the second is tried.
  // The future's destructor waits for the job, so the captured locals outlive it even if an
  // assertion returns early.
  auto job = std::async(std::launch::async, [&] {
    return print_escpos_serial(pty.path(), std::nullopt, first,
                               {.writeTimeout = 10'000ms, .settle = 0ms});
  });
  ASSERT_TRUE(waitUntilHeld(pty));

  std::vector<std::uint8_t> second = {0x1b, 0x40};
  EXPECT_EQ(print_escpos_serial(pty.path(), std::nullopt, second, kQuick).error(),
            "could not open " + pty.path() + " - Device or resource busy");

  // Lets the stalled write proceed, so that job.get() can return.
  ASSERT_EQ(::tcflow(pty.slave(), TCOON), 0);
  auto outcome = job.get();
  EXPECT_TRUE(outcome.ok()) << outcome.error();
  EXPECT_EQ(pty.read(first.size()), first);
  EXPECT_FALSE(pty.hasPendingOutput()) << "the refused job wrote something";

  // Released: the next job gets the port.
  auto next = print_escpos_serial(pty.path(), std::nullopt, second, kQuick);
  EXPECT_TRUE(next.ok()) << next.error();
  EXPECT_EQ(pty.read(second.size()), second);
}

TEST(PrintEscposSerial, GivesUpOnAWriteThatCannotProceed) {
  PseudoTerminal pty;
  ASSERT_TRUE(pty.ok());
  ASSERT_EQ(::tcflow(pty.slave(), TCOOFF), 0);
  auto bytes = testing::patternBytes(64);
  // No second thread is needed, as the stall ends the job after 50 ms.
  auto outcome =
      print_escpos_serial(pty.path(), std::nullopt, bytes, {.writeTimeout = 50ms, .settle = 0ms});
  EXPECT_EQ(outcome.error(), "serial write failed on " + pty.path() + " - Connection timed out");
  // A job that fails has to give up the port just like one that succeeds.
  EXPECT_FALSE(heldExclusively(pty.slave()));
}

TEST(PrintEscposSerial, ReportsAnAdapterUnpluggedDuringTheWrite) {
  PseudoTerminal pty;
  ASSERT_TRUE(pty.ok());
  ASSERT_EQ(::tcflow(pty.slave(), TCOOFF), 0);
  auto bytes = testing::patternBytes(64);
  auto job = std::async(std::launch::async, [&] {
    return print_escpos_serial(pty.path(), std::nullopt, bytes,
                               {.writeTimeout = 10'000ms, .settle = 0ms});
  });
  ASSERT_TRUE(waitUntilHeld(pty));
  // The hangup must surface as EIO; a job that missed it would report the timeout text instead.
  pty.closeMaster(); // the line hangs up, as when the adapter goes away
  EXPECT_EQ(job.get().error(), "serial write failed on " + pty.path() + " - Input/output error");
}

} // namespace
} // namespace vx::printing
