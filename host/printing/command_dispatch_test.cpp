/*
 * Checks how a command name and a JSON argument object turn into a call to a typed body, and how
 * the body's outcome turns into a JSON value or an error message. The table tests pass in
 * recording bodies, so a row compares either the exact text of the decoded call or the exact error
 * text with no call made. The later tests leave the bodies out and print through a loopback TCP
 * listener and a pseudo-terminal. The last one holds a serial job in the middle of its write while
 * a network job runs to its end.
 */
#include "host/printing/command_dispatch.h"
#include "host/printing/loopback_test_support.h"

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <future>
#include <gtest/gtest.h>
#include <mutex>
#include <sys/ioctl.h>

namespace vx::printing {
namespace {

using Json = nlohmann::json;

// Bodies that only note what they were handed.
struct RecordingBodies {
  // Guards calls inside note(). The tests read calls without it, after dispatchHostCommand has
  // returned.
  std::mutex mutex;
  // One formatted line per body call, in call order.
  std::vector<std::string> calls;

  void note(std::string call) {
    std::lock_guard lock(mutex);
    calls.push_back(std::move(call));
  }

  // The lambdas capture this, so the recorder must outlive the bodies it hands out. They are
  // matched to the fields by position: discovery, network, serial, spooler.
  HostCommandBodies bodies() {
    return {
        [this](bool scanLan) {
          note(fmt::format("discover_printers scanLan={}", scanLan));
          DiscoveredPrinters printers;
          // The network entry depends on the flag, so a dispatch that leaves scanLan out reveals
          // the default through its answer.
          if (scanLan) printers.lan.push_back({"127.0.0.5", 9100});
          printers.serial.push_back({"/dev/ttyUSB0", SerialKind::Usb});
          return printers;
        },
        [this](const std::string& host, std::uint16_t port, std::span<const std::uint8_t> bytes) {
          // fmt/ranges.h writes the span as a bracketed list: bytes 27 and 64 become [27, 64], no
          // bytes become [].
          note(fmt::format("print_escpos {} {} {}", host, port, bytes));
          return PrintOutcome::done();
        },
        [this](const std::string& portName, std::optional<std::uint32_t> baud,
               std::span<const std::uint8_t> bytes) {
          // A missing rate is written as null, which keeps it apart from every number a caller
          // could pass.
          note(fmt::format("print_escpos_serial {} {} {}", portName,
                           baud ? std::to_string(*baud) : "null", bytes));
          return PrintOutcome::done();
        },
        [this](const std::string& printerName, std::span<const std::uint8_t> bytes) {
          note(fmt::format("print_escpos_spooler {} {}", printerName, bytes));
          return PrintOutcome::done();
        },
    };
  }
};

// One dispatch and its expected outcome. The pointers are borrowed, so messages built with
// argumentError must stay in a local until runCases returns.
struct Case {
  const char* command;
  const char* args;
  // Exactly one of these: the call the body receives, or the argument error.
  const char* call;
  // runCases chooses its branch by this field alone: null means the row must succeed, and then
  // call must be set, because a std::string is built from it.
  const char* error;
};

// Takes the command first although the message names the key first: ("print_escpos", "port",
// "missing required key") gives: invalid argument "port" for command "print_escpos": missing
// required key.
std::string argumentError(const char* command, const char* key, const char* what) {
  return fmt::format("invalid argument \"{}\" for command \"{}\": {}", key, command, what);
}

// Dispatches the rows one by one and checks the result together with what reached the body. A
// failed expectation does not stop the loop, so the remaining rows still run.
void runCases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(fmt::format("{} {}", c.command, c.args));
    // A fresh recorder per row, so that calls from an earlier row cannot satisfy or spoil this
    // one.
    RecordingBodies recorder;
    auto result = dispatchHostCommand(c.command, Json::parse(c.args), recorder.bodies());
    if (c.error != nullptr) {
      EXPECT_FALSE(result.ok());
      EXPECT_EQ(result.error(), c.error);
      // All arguments have to be decoded before the body starts; a print that began and then met a
      // bad key would already have had an effect.
      EXPECT_TRUE(recorder.calls.empty()) << "the body ran despite a bad argument";
    } else {
      EXPECT_TRUE(result.ok()) << result.error();
      // Comparing the whole list also catches a body that ran twice.
      EXPECT_EQ(recorder.calls, std::vector<std::string>{c.call});
    }
  }
}

// A missing scanLan and a null one both mean true, and an unknown key is ignored. Arguments that
// are not an object at all get a different message, which names no key.
TEST(DispatchHostCommand, DecodesDiscoverPrintersArguments) {
  // A wrong type is reported by its name only, so the text "false" does not show up in the
  // message.
  const std::string text =
      argumentError("discover_printers", "scanLan", "expected a boolean or null, got a string");
  // A number is reported by its value, and 0 is not accepted as false.
  const std::string number =
      argumentError("discover_printers", "scanLan", "expected a boolean or null, got 0");
  runCases({
      {"discover_printers", "{}", "discover_printers scanLan=true", nullptr},
      {"discover_printers", R"({"scanLan":null})", "discover_printers scanLan=true", nullptr},
      {"discover_printers", R"({"scanLan":true})", "discover_printers scanLan=true", nullptr},
      {"discover_printers", R"({"scanLan":false})", "discover_printers scanLan=false", nullptr},
      {"discover_printers", R"({"scanLan":false,"extra":1})", "discover_printers scanLan=false",
       nullptr},
      {"discover_printers", R"({"scanLan":"false"})", nullptr, text.c_str()},
      {"discover_printers", R"({"scanLan":0})", nullptr, number.c_str()},
      {"discover_printers", "[]", nullptr,
       R"(invalid arguments for command "discover_printers": expected a JSON object, got an array)"},
      {"discover_printers", "null", nullptr,
       R"(invalid arguments for command "discover_printers": expected a JSON object, got null)"},
  });
}

// Empty arguments let scanLan default to true, which is why the recorder's network entry is
// expected in the answer.
TEST(DispatchHostCommand, AnswersDiscoveredPrintersInWireForm) {
  RecordingBodies recorder;
  auto result = dispatchHostCommand("discover_printers", Json::object(), recorder.bodies());
  ASSERT_TRUE(result.ok());
  // The value is an ordered_json, so dump() keeps insertion order and the comparison fixes the key
  // order too. The empty system list must still appear as [], not be dropped.
  EXPECT_EQ(result.value().dump(), R"({"lan":[{"host":"127.0.0.5","port":9100}],"system":[],)"
                                   R"("serial":[{"port":"/dev/ttyUSB0","kind":"usb"}]})");
}

// Covers the three keys of a network print: missing, of the wrong type and out of range, with the
// values at the edge of each range accepted.
TEST(DispatchHostCommand, DecodesPrintEscposArguments) {
  auto error = [](const char* key, const char* what) {
    return argumentError("print_escpos", key, what);
  };
  // The rows below pick their message by index, so a message inserted in the middle shifts all
  // later indexes.
  const std::string errors[] = {
      error("host", "missing required key"),
      error("host", "expected a string, got 5"),
      error("host", "expected a string, got null"),
      error("port", "missing required key"),
      error("port", "expected an unsigned 16-bit integer, got a string"),
      error("port", "expected an unsigned 16-bit integer, got 65536"),
      error("port", "expected an unsigned 16-bit integer, got -1"),
      error("port", "expected an unsigned 16-bit integer, got 9100.5"),
      error("port", "expected an unsigned 16-bit integer, got null"),
      error("bytes", "missing required key"),
      error("bytes", "expected an array of integers 0-255, got a string"),
      error("bytes", "expected an array of integers 0-255, got an object"),
      error("bytes", "expected an array of integers 0-255, got 256 at index 1"),
      error("bytes", "expected an array of integers 0-255, got -1 at index 0"),
      error("bytes", "expected an array of integers 0-255, got 1.5 at index 0"),
      error("bytes", "expected an array of integers 0-255, got a string at index 0"),
      error("bytes", "expected an array of integers 0-255, got null at index 2"),
  };
  // Ports 0 and 65535 pass while -1 and 65536 do not; bytes 0 and 255 pass while -1 and 256 do
  // not. An element error gives the zero-based position of the bad byte: [27,256] reports 256 at
  // index 1. An empty byte list is a valid print.
  runCases({
      {"print_escpos", R"({"host":"127.0.0.1","port":9100,"bytes":[27,64]})",
       "print_escpos 127.0.0.1 9100 [27, 64]", nullptr},
      {"print_escpos", R"({"host":"[::1]","port":65535,"bytes":[0,255]})",
       "print_escpos [::1] 65535 [0, 255]", nullptr},
      {"print_escpos", R"({"host":"printer.local","port":0,"bytes":[]})",
       "print_escpos printer.local 0 []", nullptr},
      {"print_escpos", R"({"port":9100,"bytes":[]})", nullptr, errors[0].c_str()},
      {"print_escpos", R"({"bytes":[]})", nullptr, errors[0].c_str()}, // first key in order
      {"print_escpos", R"({"host":5,"port":9100,"bytes":[]})", nullptr, errors[1].c_str()},
      {"print_escpos", R"({"host":null,"port":9100,"bytes":[]})", nullptr, errors[2].c_str()},
      {"print_escpos", R"({"host":"127.0.0.1","bytes":[]})", nullptr, errors[3].c_str()},
      {"print_escpos", R"({"host":"127.0.0.1","port":"9100","bytes":[]})", nullptr,
       errors[4].c_str()},
      {"print_escpos", R"({"host":"127.0.0.1","port":65536,"bytes":[]})", nullptr,
       errors[5].c_str()},
      {"print_escpos", R"({"host":"127.0.0.1","port":-1,"bytes":[]})", nullptr, errors[6].c_str()},
      {"print_escpos", R"({"host":"127.0.0.1","port":9100.5,"bytes":[]})", nullptr,
       errors[7].c_str()},
      {"print_escpos", R"({"host":"127.0.0.1","port":null,"bytes":[]})", nullptr,
       errors[8].c_str()},
      {"print_escpos", R"({"host":"127.0.0.1","port":9100})", nullptr, errors[9].c_str()},
      {"print_escpos", R"({"host":"127.0.0.1","port":9100,"bytes":"G0A="})", nullptr,
       errors[10].c_str()},
      {"print_escpos", R"({"host":"127.0.0.1","port":9100,"bytes":{"0":27}})", nullptr,
       errors[11].c_str()},
      {"print_escpos", R"({"host":"127.0.0.1","port":9100,"bytes":[27,256]})", nullptr,
       errors[12].c_str()},
      {"print_escpos", R"({"host":"127.0.0.1","port":9100,"bytes":[-1]})", nullptr,
       errors[13].c_str()},
      {"print_escpos", R"({"host":"127.0.0.1","port":9100,"bytes":[1.5]})", nullptr,
       errors[14].c_str()},
      {"print_escpos", R"({"host":"127.0.0.1","port":9100,"bytes":["a"]})", nullptr,
       errors[15].c_str()},
      {"print_escpos", R"({"host":"127.0.0.1","port":9100,"bytes":[1,2,null]})", nullptr,
       errors[16].c_str()},
  });
}

// The rate is the optional key here: leaving baud out and passing null reach the body alike, as no
// value.
TEST(DispatchHostCommand, DecodesPrintEscposSerialArguments) {
  auto error = [](const char* key, const char* what) {
    return argumentError("print_escpos_serial", key, what);
  };
  const std::string errors[] = {
      error("portName", "missing required key"),
      error("baud", "expected an unsigned 32-bit integer or null, got 4294967296"),
      error("baud", "expected an unsigned 32-bit integer or null, got -9600"),
      error("baud", "expected an unsigned 32-bit integer or null, got a string"),
      error("bytes", "expected an array of integers 0-255, got a string"),
  };
  // 4294967295 is the largest unsigned 32-bit number and passes; one more is refused instead of
  // wrapping to 0. A rate given as text is refused as well, even if it reads as a number.
  runCases({
      {"print_escpos_serial", R"({"portName":"/dev/ttyUSB0","bytes":[27]})",
       "print_escpos_serial /dev/ttyUSB0 null [27]", nullptr},
      {"print_escpos_serial", R"({"portName":"/dev/ttyUSB0","baud":null,"bytes":[27]})",
       "print_escpos_serial /dev/ttyUSB0 null [27]", nullptr},
      {"print_escpos_serial", R"({"portName":"/dev/rfcomm0","baud":115200,"bytes":[]})",
       "print_escpos_serial /dev/rfcomm0 115200 []", nullptr},
      {"print_escpos_serial", R"({"portName":"/dev/rfcomm0","baud":4294967295,"bytes":[]})",
       "print_escpos_serial /dev/rfcomm0 4294967295 []", nullptr},
      {"print_escpos_serial", R"({"baud":9600,"bytes":[]})", nullptr, errors[0].c_str()},
      {"print_escpos_serial", R"({"portName":"/dev/ttyUSB0","baud":4294967296,"bytes":[]})",
       nullptr, errors[1].c_str()},
      {"print_escpos_serial", R"({"portName":"/dev/ttyUSB0","baud":-9600,"bytes":[]})", nullptr,
       errors[2].c_str()},
      {"print_escpos_serial", R"({"portName":"/dev/ttyUSB0","baud":"9600","bytes":[]})", nullptr,
       errors[3].c_str()},
      {"print_escpos_serial", R"({"portName":"/dev/ttyUSB0","bytes":"abc"})", nullptr,
       errors[4].c_str()},
  });
}

// Covers the printer name as a required key and a byte list of the wrong type.
TEST(DispatchHostCommand, DecodesPrintEscposSpoolerArguments) {
  const std::string missing =
      argumentError("print_escpos_spooler", "printerName", "missing required key");
  const std::string object = argumentError("print_escpos_spooler", "bytes",
                                           "expected an array of integers 0-255, got an object");
  // An empty object is refused like any other object; it is not taken for an empty byte list.
  runCases({
      {"print_escpos_spooler", R"({"printerName":"Receipts","bytes":[27,64]})",
       "print_escpos_spooler Receipts [27, 64]", nullptr},
      {"print_escpos_spooler", R"({"bytes":[]})", nullptr, missing.c_str()},
      {"print_escpos_spooler", R"({"printerName":"Receipts","bytes":{}})", nullptr, object.c_str()},
  });
}

// Names are matched whole and by case: a capital, a trailing space, a mere prefix and the empty
// name all miss. scan_lan_9100 is a function of this program but not a command.
TEST(DispatchHostCommand, KnowsOnlyTheExactCommandNames) {
  for (const char* name : {"Print_escpos", "print_escpos ", "discover", "", "scan_lan_9100"}) {
    SCOPED_TRACE(name);
    RecordingBodies recorder;
    // The arguments are a valid object, so the error can only be about the name.
    auto result = dispatchHostCommand(name, Json::object(), recorder.bodies());
    // The name is quoted unchanged, which keeps the trailing space visible in the message.
    EXPECT_EQ(result.error(), fmt::format("command \"{}\" not found", name));
    EXPECT_TRUE(recorder.calls.empty());
  }
}

// The real transports behind the dispatcher.

TEST(DispatchHostCommand, PrintsToANetworkPrinter) {
  auto listener = testing::LoopbackListener::open("127.0.0.1");
  ASSERT_TRUE(listener);
  testing::ReceivingPrinter printer(*listener);
  // No bodies are passed, so the default ones run and the bytes cross a real TCP connection. The
  // port is the one the listener reports.
  auto result = dispatchHostCommand(
      "print_escpos", {{"host", "127.0.0.1"}, {"port", listener->port()}, {"bytes", {27, 64, 10}}});
  EXPECT_TRUE(result.ok()) << result.error();
  // A finished print has nothing to report and answers JSON null. value() is null after a failure
  // too, so this line means something only together with the ok() check.
  EXPECT_TRUE(result.value().is_null());
  EXPECT_EQ(printer.received(), (std::vector<std::uint8_t>{27, 64, 10}));
}

TEST(DispatchHostCommand, SendsNothingWhenTheBytesAreNotAnArray) {
  auto listener = testing::LoopbackListener::open("127.0.0.1");
  ASSERT_TRUE(listener);
  // A string and an object, the two shapes that could be mistaken for byte data.
  for (const Json& bytes : {Json("G0A="), Json{{"0", 27}}}) {
    auto result = dispatchHostCommand(
        "print_escpos", {{"host", "127.0.0.1"}, {"port", listener->port()}, {"bytes", bytes}});
    EXPECT_FALSE(result.ok());
    // Looks for a connection and not just for bytes: the refusal has to come before the printer is
    // contacted at all.
    EXPECT_FALSE(listener->hasPendingConnection());
  }
}

TEST(DispatchHostCommand, PrintsToASerialPrinter) {
  // Stands in for the serial device: the job gets its path as the port name, and the test reads at
  // the other end what was written.
  testing::PseudoTerminal pty;
  ASSERT_TRUE(pty.ok());
  // The rate is an explicit null, so the job runs without a requested baud.
  auto result = dispatchHostCommand(
      "print_escpos_serial", {{"portName", pty.path()}, {"baud", nullptr}, {"bytes", {27, 64}}});
  EXPECT_TRUE(result.ok()) << result.error();
  EXPECT_TRUE(result.value().is_null());
  EXPECT_EQ(pty.read(2), (std::vector<std::uint8_t>{27, 64}));
}

TEST(DispatchHostCommand, SpoolerAlwaysRefuses) {
  // Both argument sets decode correctly, so the message comes from the body and not from argument
  // checking. An empty printer name with no bytes is refused in the same words.
  for (const Json& args : {Json{{"printerName", "Receipts"}, {"bytes", {27, 64}}},
                           Json{{"printerName", ""}, {"bytes", Json::array()}}}) {
    auto result = dispatchHostCommand("print_escpos_spooler", args);
    EXPECT_EQ(result.error(), "USB spooler printing is only supported on Windows");
  }
}

// Runs the default discovery with the scan turned off. What the serial list holds depends on the
// machine, so only its key is checked.
TEST(DispatchHostCommand, DiscoversWithoutScanningWhenAskedNotTo) {
  auto result = dispatchHostCommand("discover_printers", {{"scanLan", false}});
  ASSERT_TRUE(result.ok());
  std::vector<std::string> keys;
  // items() walks an ordered_json in insertion order, so the collected keys also show the order on
  // the wire.
  for (const auto& item : result.value().items())
    keys.push_back(item.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"lan", "system", "serial"}));
  // Without a scan the list is an empty array, not null, so a reader can loop over it in either
  // case.
  EXPECT_EQ(result.value()["lan"], nlohmann::ordered_json::array());
  EXPECT_EQ(result.value()["system"], nlohmann::ordered_json::array());
}

// Stops the terminal, starts the serial job, waits until it owns the port, prints over the
// network, then lets the terminal go on. The order matters: the network print proves something
// only while the serial job is known to be under way.
TEST(DispatchHostCommand, RunsPrintCallsSideBySide) {
  // The serial printer takes no data until told, so its job stays in the middle of its write.
  testing::PseudoTerminal pty;
  ASSERT_TRUE(pty.ok());
  // The stop applies to the terminal and not to one descriptor, so it also holds back writes
  // through the descriptor the job opens for itself.
  ASSERT_EQ(::tcflow(pty.slave(), TCOOFF), 0);
  // launch::async forces a thread of its own. A deferred job would not start before get(), and the
  // wait below would run out.
  auto serialJob = std::async(std::launch::async, [&] {
    return dispatchHostCommand("print_escpos_serial",
                               {{"portName", pty.path()}, {"bytes", {27, 64}}});
  });
  // Bounds the wait, so that a job that never gets to the port fails the test instead of spinning
  // forever.
  auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(4);
  int exclusive = 0;
  // TIOCGEXCL reads the terminal's exclusive flag, which turns nonzero once the job has claimed
  // the port. The loop also ends on a failed ioctl or at the deadline; both leave exclusive at 0
  // for the assertion below to catch.
  while (::ioctl(pty.slave(), TIOCGEXCL, &exclusive) == 0 && exclusive == 0 &&
         std::chrono::steady_clock::now() < giveUp) {
    std::this_thread::yield();
  }
  ASSERT_NE(exclusive, 0) << "the serial job never took the port";

  auto listener = testing::LoopbackListener::open("127.0.0.1");
  ASSERT_TRUE(listener);
  testing::ReceivingPrinter printer(*listener);
  // Runs on this thread while the serial job is still held. If the dispatcher ran one print at a
  // time, this call would wait behind a job that cannot finish yet.
  auto networkResult = dispatchHostCommand(
      "print_escpos", {{"host", "127.0.0.1"}, {"port", listener->port()}, {"bytes", {27, 64}}});
  EXPECT_TRUE(networkResult.ok()) << networkResult.error();
  EXPECT_EQ(printer.received(), (std::vector<std::uint8_t>{27, 64}));

  // Output has to resume before get(), which otherwise waits for a write that is still blocked.
  ASSERT_EQ(::tcflow(pty.slave(), TCOON), 0);
  auto serialResult = serialJob.get();
  EXPECT_TRUE(serialResult.ok()) << serialResult.error();
  // The pause must neither lose nor repeat bytes.
  EXPECT_EQ(pty.read(2), (std::vector<std::uint8_t>{27, 64}));
}

} // namespace
} // namespace vx::printing
