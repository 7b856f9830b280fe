/*
 * Turns the argument vector into a CommandLine in two passes: one looks for --minimized
 * everywhere, the other reads either the invoke form or the flags from left to right. Parsing
 * stops at the first mistake, so a result with an error set may be only partly filled and error
 * has to be checked first.
 */
#include "host/app/command_line.h"

#include <charconv>

namespace vx::host {

const char* commandLineUsage() {
  return "usage: vendrix [--minimized] [--demo]\n"
         "       vendrix --serve [--port PORT] [--demo]\n"
         "       vendrix invoke COMMAND [JSON]\n"
         "       vendrix --help\n"
         "\n"
         "  --minimized    start hidden in the tray\n"
         "  --serve        serve the interface to a browser on 127.0.0.1\n"
         "  --port PORT    the port --serve listens on (1-65535; default: any free one)\n"
         "  --demo         run against a demo shop started inside Vendrix\n"
         "  invoke         run one host command (discover_printers, print_escpos,\n"
         "                 print_escpos_serial, print_escpos_spooler) with JSON arguments\n"
         "  -h, --help     print this text\n";
}

CommandLine parseCommandLine(const std::vector<std::string>& args) {
  CommandLine line;
  for (const auto& a : args) {
    // Runs ahead of the invoke branch, so the flag is noticed there too, even as the command's
    // argument.
    if (a == "--minimized") line.minimized = true;
  }
  if (args.size() >= 2 && args[1] == "invoke") {
    line.invoke = true;
    // The program path and "invoke" are counted, so 3 means a command alone and 4 a command with
    // its JSON.
    if (args.size() < 3 || args.size() > 4) {
      line.error = "invoke takes a command name and, optionally, its JSON arguments";
      return line;
    }
    line.command = args[2];
    line.commandArgs = args.size() >= 4 ? args[3] : "{}";
    return line;
  }
  for (std::size_t i = 1; i < args.size(); ++i) {
    const auto& a = args[i];
    if (a == "--help" || a == "-h") {
      line.help = true;
    } else if (a == "--minimized") {
      // counted above
    } else if (a == "--serve") {
      line.serve = true;
    } else if (a == "--demo") {
      line.demo = true;
    } else if (a == "--port") {
      int port = 0;
      if (i + 1 >= args.size()) {
        line.error = "--port needs a number";
        return line;
      }
      // Stepping i here consumes the number, so the loop does not meet it again as an unknown
      // argument.
      const std::string& text = args[++i];
      auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), port);
      // from_chars stops at the first character it cannot use, so "80x" yields 80 with the end
      // short of the text and is refused.
      if (ec != std::errc() || end != text.data() + text.size() || port < 1 || port > 65535) {
        line.error = "--port needs a number from 1 to 65535";
        return line;
      }
      line.port = port;
    } else {
      line.error = "unknown argument \"" + a + "\"";
      return line;
    }
  }
  return line;
}

} // namespace vx::host
