/*
 * Drives host commands as the interface does, from a coroutine through HostCommands and the
 * dispatcher to an answer back on the loop. One test prints for real to two loopback listeners,
 * the other feeds made-up discovery results through dispatchOverBodies.
 */
#include "host/app/host_dispatcher.h"
#include "host/printing/loopback_test_support.h"
#include "ui/runtime/context.h"
#include "ui/runtime/host_commands.h"
#include "ui/runtime/loop.h"
#include "ui/runtime/scope.h"

#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>

namespace vx::host {
namespace {

using nlohmann::json;
using printing::testing::LoopbackListener;
using printing::testing::ReceivingPrinter;

// The answer and counter are the test's own locals and must outlive the coroutine. The counter
// rises after the answer is stored, so reaching the expected count means the answers are ready to
// read.
ui::Task<void> print(json args, ui::HostAnswer& answer, int& done) {
  answer = co_await ui::use<ui::HostCommands>().invoke("print_escpos", std::move(args));
  ++done;
}

ui::Task<void> discover(json args, ui::HostAnswer& answer, int& done) {
  answer = co_await ui::use<ui::HostCommands>().invoke("discover_printers", std::move(args));
  ++done;
}

// Two print jobs issued back to back run at the same time on the worker pool: each call here
// waits (within a bound) until the other one has started before it prints, so calls made one
// after the other would both miss it.
TEST(HostDispatcher, TwoPrintCallsIssuedBackToBackRunAtTheSameTime) {
  auto first = LoopbackListener::open("127.0.0.1");
  auto second = LoopbackListener::open("127.0.0.1");
  ASSERT_TRUE(first && second);
  ReceivingPrinter firstPrinter(*first), secondPrinter(*second);

  ui::Loop loop;
  ui::Context context;
  std::mutex mutex;
  std::condition_variable started;
  int running = 0;
  int together = 0;
  context.get<ui::HostCommands>().setDispatcher([&](const std::string& name, const json& args) {
    {
      std::unique_lock lock(mutex);
      ++running;
      started.notify_all();
      // Waiting releases the mutex, which lets the other call in to raise the count. The second
      // caller finds 2 already and passes at once, the first is woken, and together ends at 2.
      // Calls run one after the other would leave the first to time out.
      if (started.wait_for(lock, std::chrono::seconds(10), [&] { return running >= 2; }))
        ++together;
    }
    // Outside the lock, so the prints themselves can overlap too.
    return dispatchForInterface(name, args);
  });

  ui::HostAnswer a, b;
  int done = 0;
  ui::Scope scope(loop);
  // The jobs differ in their last byte, 1 against 2, so a job delivered to the wrong printer would
  // show.
  json toFirst = {{"host", "127.0.0.1"}, {"port", first->port()}, {"bytes", {27, 64, 1}}};
  json toSecond = {{"host", "127.0.0.1"}, {"port", second->port()}, {"bytes", {27, 64, 2}}};
  scope.spawn(print(toFirst, a, done));
  scope.spawn(print(toSecond, b, done));
  // The 20 second limit is longer than the 10 second wait in the dispatcher, so calls that fail to
  // overlap can still finish and be reported by the count below.
  ASSERT_TRUE(loop.runUntil([&] { return done == 2; }, 20000));
  EXPECT_TRUE(a.ok) << a.error;
  EXPECT_TRUE(b.ok) << b.error;
  EXPECT_EQ(together, 2);
  EXPECT_EQ(firstPrinter.received(), (std::vector<std::uint8_t>{27, 64, 1}));
  EXPECT_EQ(secondPrinter.received(), (std::vector<std::uint8_t>{27, 64, 2}));
}

TEST(HostDispatcher, TheInterfaceReceivesTheRecordsInTheirFieldOrder) {
  printing::HostCommandBodies bodies;
  // Only this body is filled in, as discover_printers is the one command the test calls; no
  // network or device is searched.
  bodies.discoverPrinters = [](bool) {
    printing::DiscoveredPrinters found;
    found.lan.push_back({"127.0.0.5", 9100});
    found.system.push_back({"Counter", "USB001", "POS-80"});
    found.serial.push_back({"/dev/ttyUSB0", printing::SerialKind::Usb});
    return found;
  };
  ui::Loop loop;
  ui::Context context;
  context.get<ui::HostCommands>().setDispatcher([&](const std::string& name, const json& args) {
    return dispatchOverBodies(name, args, bodies);
  });
  ui::HostAnswer answer;
  int done = 0;
  ui::Scope scope(loop);
  scope.spawn(discover(json{{"scanLan", false}}, answer, done));
  ASSERT_TRUE(loop.runUntil([&] { return done == 1; }, 20000));
  ASSERT_TRUE(answer.ok) << answer.error;
  // Compared as text because key order is the point: comparing parsed objects could miss a change
  // in order.
  EXPECT_EQ(answer.value.dump(),
            R"({"lan":[{"host":"127.0.0.5","port":9100}],)"
            R"("system":[{"name":"Counter","port":"USB001","driver":"POS-80"}],)"
            R"("serial":[{"port":"/dev/ttyUSB0","kind":"usb"}]})");
}

} // namespace
} // namespace vx::host
