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
  std::optional<int> port;
  // `vendrix invoke COMMAND 'JSON'`: one host command, answered on standard output.
  bool invoke = false;
  std::string command;
  std::string commandArgs;
  std::string error; // a usage mistake to report
};

CommandLine parseCommandLine(const std::vector<std::string>& args);

} // namespace vx::host
