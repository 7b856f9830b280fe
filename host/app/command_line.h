#pragma once

#include <optional>
#include <string>
#include <vector>

namespace vx::host {

// What the command line asks for. `--minimized` counts only as an exact, whole argument
// (anywhere, the program path included); "--minimized=1" does not.
struct CommandLine {
  bool minimized = false;
  bool serve = false;
  bool demo = false;
  // `--help` or `-h`: the usage on standard output, and nothing started.
  bool help = false;
  std::optional<int> port;
  // `vendrix invoke COMMAND 'JSON'`: one host command, answered on standard output.
  bool invoke = false;
  std::string command;
  std::string commandArgs;
  // A usage mistake to report (with the usage, on standard error); nothing is started then, so
  // a mistyped flag never opens the default profile.
  std::string error;
};

CommandLine parseCommandLine(const std::vector<std::string>& args);

// The usage text `--help` prints and a mistake is reported with.
const char* commandLineUsage();

} // namespace vx::host
