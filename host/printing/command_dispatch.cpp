/*
 * Turns a command name and its JSON arguments into a typed call, and the outcome back into a
 * result the caller can send on. The dispatcher picks a function by name; that function decodes
 * its arguments one after another, stops at the first problem, and calls the matching body once
 * all are valid. The bodies are passed in as a table of functions, so the decoding can run with
 * substitutes in place of real printers. Argument errors and print errors leave by the same route,
 * as a failure with a message.
 */
#include "host/printing/command_dispatch.h"

#include "host/printing/discovery.h"
#include "host/printing/network_print.h"
#include "host/printing/serial_print.h"
#include "host/printing/spooler_print.h"

#include <fmt/format.h>
#include <limits>
#include <vector>

namespace vx::printing {
namespace {

using Json = nlohmann::json;
using Problem = std::optional<std::string>; // an argument error, when there is one

// These names serve both for the match in dispatchHostCommand and in the argument error messages,
// so the two cannot drift apart.
constexpr std::string_view kDiscoverPrinters = "discover_printers";
constexpr std::string_view kPrintEscpos = "print_escpos";
constexpr std::string_view kPrintEscposSerial = "print_escpos_serial";
constexpr std::string_view kPrintEscposSpooler = "print_escpos_spooler";

// Short and bounded: a long string or array is not echoed back.
std::string describe(const Json& value) {
  switch (value.type()) {
  case Json::value_t::string:
    return "a string";
  case Json::value_t::array:
    return "an array";
  case Json::value_t::object:
    return "an object";
  default:
    // What remains is mostly numbers, booleans and null, whose JSON text is short enough to quote,
    // such as 70000 or null.
    return value.dump();
  }
}

// Reads typed values out of one command's argument object. A reader returns nothing on success and
// a finished message on failure; after a failure the output must not be used, since it may be
// partly filled. The object is held by reference and the command name as a view, so both must
// outlive this.
class Arguments {
public:
  Arguments(std::string_view command, const Json& object) : command_(command), object_(object) {}

  // Call this before the readers. Looking up a key in a JSON value that is not an object finds
  // nothing, so an array would otherwise be reported as a missing key.
  Problem notAnObject() const {
    if (object_.is_object()) return std::nullopt;
    return fmt::format("invalid arguments for command \"{}\": expected a JSON object, got {}",
                       command_, describe(object_));
  }

  Problem readString(const char* key, std::string& out) const {
    const Json* value = find(key);
    if (value == nullptr) return missing(key);
    // A null is present but not a string, so it is reported as a wrong type, not as a missing key.
    if (!value->is_string()) return wrong(key, "a string", *value);
    out = value->get<std::string>();
    return std::nullopt;
  }

  // Absent or null leaves out empty.
  Problem readOptionalBool(const char* key, std::optional<bool>& out) const {
    const Json* value = find(key);
    if (value == nullptr || value->is_null()) return std::nullopt;
    if (!value->is_boolean()) return wrong(key, "a boolean or null", *value);
    out = value->get<bool>();
    return std::nullopt;
  }

  Problem readUnsigned(const char* key, std::uint64_t max, const char* expected,
                       std::uint64_t& out) const {
    const Json* value = find(key);
    if (value == nullptr) return missing(key);
    return unsignedValue(key, *value, max, expected, out);
  }

  // Absent or null leaves out empty.
  Problem readOptionalUnsigned(const char* key, std::uint64_t max, const char* expected,
                               std::optional<std::uint64_t>& out) const {
    const Json* value = find(key);
    if (value == nullptr || value->is_null()) return std::nullopt;
    // Decoded into a local first, so that a refused number leaves out empty.
    std::uint64_t number = 0;
    if (auto problem = unsignedValue(key, *value, max, expected, number)) return problem;
    out = number;
    return std::nullopt;
  }

  // An empty array is accepted and gives no bytes. Decoding stops at the first bad element: [27,
  // 256] fails with "expected an array of integers 0-255, got 256 at index 1".
  Problem readBytes(const char* key, std::vector<std::uint8_t>& out) const {
    static constexpr const char* kExpected = "an array of integers 0-255";
    const Json* value = find(key);
    if (value == nullptr) return missing(key);
    if (!value->is_array()) return wrong(key, kExpected, *value);
    out.reserve(value->size());
    for (std::size_t i = 0; i < value->size(); ++i) {
      const Json& element = (*value)[i];
      std::uint64_t byte = 0;
      if (!toUnsigned(element, 255, byte)) {
        return problem(
            key, fmt::format("expected {}, got {} at index {}", kExpected, describe(element), i));
      }
      out.push_back(static_cast<std::uint8_t>(byte));
    }
    return std::nullopt;
  }

private:
  // Returns a null pointer for an absent key, which keeps it apart from a key whose value is JSON
  // null. The pointer refers into the caller's object.
  const Json* find(const char* key) const {
    auto it = object_.find(key);
    return it == object_.end() ? nullptr : &*it;
  }

  // Integers only: a fraction, a negative number or one above max is refused.
  static bool toUnsigned(const Json& value, std::uint64_t max, std::uint64_t& out) {
    // The unsigned test comes first because is_number_integer() is also true for unsigned values,
    // and one above the signed 64-bit range would not survive being read as signed. The second
    // branch is for values stored as signed, such as those built from a C++ int. A number stored
    // as floating point, even 3.0, is refused.
    if (value.is_number_unsigned()) {
      out = value.get<std::uint64_t>();
    } else if (value.is_number_integer()) {
      auto signedValue = value.get<std::int64_t>();
      if (signedValue < 0) return false;
      out = static_cast<std::uint64_t>(signedValue);
    } else {
      return false;
    }
    // out is already set here, even when the value is above max and the result is false.
    return out <= max;
  }

  Problem unsignedValue(const char* key, const Json& value, std::uint64_t max, const char* expected,
                        std::uint64_t& out) const {
    if (!toUnsigned(value, max, out)) return wrong(key, expected, value);
    return std::nullopt;
  }

  // Shared frame of the messages about a single key, for example: invalid argument "port" for
  // command "print_escpos": missing required key.
  std::string problem(const char* key, std::string_view what) const {
    return fmt::format("invalid argument \"{}\" for command \"{}\": {}", key, command_, what);
  }
  std::string missing(const char* key) const { return problem(key, "missing required key"); }
  std::string wrong(const char* key, const char* expected, const Json& value) const {
    return problem(key, fmt::format("expected {}, got {}", expected, describe(value)));
  }

  std::string_view command_;
  const Json& object_;
};

// Printing has no data to return, so success carries a JSON null and a failure passes on the
// outcome's error.
CommandResult answer(const PrintOutcome& outcome) {
  if (outcome.ok()) return CommandResult::success(nullptr);
  return CommandResult::failure(outcome.error());
}

} // namespace

// The table is built on the first call, which C++ makes safe between threads, and lives until the
// program ends, so the returned reference can be kept. The lambdas capture nothing and hold no
// state between calls.
const HostCommandBodies& realHostCommandBodies() {
  static const HostCommandBodies bodies{
      [](bool scanLan) { return discover_printers(scanLan); },
      [](const std::string& host, std::uint16_t port, std::span<const std::uint8_t> bytes) {
        return print_escpos(host, port, bytes);
      },
      [](const std::string& portName, std::optional<std::uint32_t> baud,
         std::span<const std::uint8_t> bytes) {
        return print_escpos_serial(portName, baud, bytes);
      },
      [](const std::string& printerName, std::span<const std::uint8_t> bytes) {
        return print_escpos_spooler(printerName, bytes);
      },
  };
  return bodies;
}

// The scanLan key may be absent or null, and both mean true, but an argument value that is not an
// object is still refused.
CommandResult discoverPrintersCommand(const Json& args, const HostCommandBodies& bodies) {
  Arguments arguments(kDiscoverPrinters, args);
  std::optional<bool> scanLan;
  if (auto problem = arguments.notAnObject()) return CommandResult::failure(*problem);
  if (auto problem = arguments.readOptionalBool("scanLan", scanLan)) {
    return CommandResult::failure(*problem);
  }
  // Scanned unless exactly false.
  return CommandResult::success(toJson(bodies.discoverPrinters(scanLan.value_or(true))));
}

// Arguments are checked in the order host, port, bytes, and the first problem is the one reported.
CommandResult printEscposCommand(const Json& args, const HostCommandBodies& bodies) {
  Arguments arguments(kPrintEscpos, args);
  std::string host;
  std::uint64_t port = 0;
  std::vector<std::uint8_t> bytes;
  if (auto problem = arguments.notAnObject()) return CommandResult::failure(*problem);
  if (auto problem = arguments.readString("host", host)) return CommandResult::failure(*problem);
  if (auto problem = arguments.readUnsigned("port", std::numeric_limits<std::uint16_t>::max(),
                                            "an unsigned 16-bit integer", port)) {
    return CommandResult::failure(*problem);
  }
  if (auto problem = arguments.readBytes("bytes", bytes)) return CommandResult::failure(*problem);
  // The limit given to readUnsigned keeps port within 0-65535, so the narrowing loses nothing.
  return answer(bodies.printEscpos(host, static_cast<std::uint16_t>(port), bytes));
}

CommandResult printEscposSerialCommand(const Json& args, const HostCommandBodies& bodies) {
  Arguments arguments(kPrintEscposSerial, args);
  std::string portName;
  std::optional<std::uint64_t> baud;
  std::vector<std::uint8_t> bytes;
  if (auto problem = arguments.notAnObject()) return CommandResult::failure(*problem);
  if (auto problem = arguments.readString("portName", portName)) {
    return CommandResult::failure(*problem);
  }
  if (auto problem =
          arguments.readOptionalUnsigned("baud", std::numeric_limits<std::uint32_t>::max(),
                                         "an unsigned 32-bit integer or null", baud)) {
    return CommandResult::failure(*problem);
  }
  if (auto problem = arguments.readBytes("bytes", bytes)) return CommandResult::failure(*problem);
  // An absent or null baud reaches the body as an empty optional, distinct from a baud of 0. The
  // range check above makes the narrowing exact.
  std::optional<std::uint32_t> baudRate;
  if (baud) baudRate = static_cast<std::uint32_t>(*baud);
  return answer(bodies.printEscposSerial(portName, baudRate, bytes));
}

CommandResult printEscposSpoolerCommand(const Json& args, const HostCommandBodies& bodies) {
  Arguments arguments(kPrintEscposSpooler, args);
  std::string printerName;
  std::vector<std::uint8_t> bytes;
  if (auto problem = arguments.notAnObject()) return CommandResult::failure(*problem);
  if (auto problem = arguments.readString("printerName", printerName)) {
    return CommandResult::failure(*problem);
  }
  if (auto problem = arguments.readBytes("bytes", bytes)) return CommandResult::failure(*problem);
  // The vector converts to a span that does not own the bytes; they stay valid for the length of
  // this call.
  return answer(bodies.printEscposSpooler(printerName, bytes));
}

CommandResult dispatchHostCommand(std::string_view name, const Json& args) {
  return dispatchHostCommand(name, args, realHostCommandBodies());
}

// Names are compared exactly. An unknown one fails before its arguments are looked at, so bad
// arguments to it are not mentioned.
CommandResult dispatchHostCommand(std::string_view name, const Json& args,
                                  const HostCommandBodies& bodies) {
  if (name == kDiscoverPrinters) return discoverPrintersCommand(args, bodies);
  if (name == kPrintEscpos) return printEscposCommand(args, bodies);
  if (name == kPrintEscposSerial) return printEscposSerialCommand(args, bodies);
  if (name == kPrintEscposSpooler) return printEscposSpoolerCommand(args, bodies);
  return CommandResult::failure(fmt::format("command \"{}\" not found", name));
}

} // namespace vx::printing
