#include "host/app/command_line.h"

#include <charconv>

namespace vx::host {

CommandLine parseCommandLine(const std::vector<std::string>& args) {
  CommandLine line;
  for (const auto& a : args) {
    if (a == "--minimized") line.minimized = true;
  }
  if (args.size() >= 2 && args[1] == "invoke") {
    line.invoke = true;
    if (args.size() < 3) {
      line.error = "usage: vendrix invoke COMMAND [JSON]";
      return line;
    }
    line.command = args[2];
    line.commandArgs = args.size() >= 4 ? args[3] : "{}";
    return line;
  }
  for (std::size_t i = 1; i < args.size(); ++i) {
    const auto& a = args[i];
    if (a == "--serve") {
      line.serve = true;
    } else if (a == "--demo") {
      line.demo = true;
    } else if (a == "--port") {
      int port = 0;
      if (i + 1 >= args.size()) {
        line.error = "--port needs a number";
        return line;
      }
      const std::string& text = args[++i];
      auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), port);
      if (ec != std::errc() || end != text.data() + text.size() || port < 1 || port > 65535) {
        line.error = "--port needs a number from 1 to 65535";
        return line;
      }
      line.port = port;
    }
    // Every other argument is ignored.
  }
  return line;
}

} // namespace vx::host
