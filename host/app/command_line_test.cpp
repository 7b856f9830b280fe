/*
 * Checks the parser through its returned CommandLine alone, mostly with tables of argument lists
 * and the outcome expected for each. Failure messages carry the last argument of the row, which is
 * usually the one that sets the case apart.
 */
#include "host/app/command_line.h"

#include <gtest/gtest.h>

namespace vx::host {
namespace {

TEST(CommandLine, MinimizedCountsOnlyAsAnExactWholeArgument) {
  struct Case {
    std::vector<std::string> args;
    bool minimized;
  } cases[] = {
      {{"vendrix"}, false},
      {{"vendrix", "--minimized"}, true},
      {{"vendrix", "--serve", "--minimized"}, true},
      {{"--minimized"}, true}, // the program path itself
      {{"vendrix", "--minimized=1"}, false},
      {{"vendrix", "--minimizedx"}, false},
      {{"vendrix", "-minimized"}, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(parseCommandLine(c.args).minimized, c.minimized) << c.args.back();
}

TEST(CommandLine, ServePortAndInvoke) {
  auto serve = parseCommandLine({"vendrix", "--serve", "--port", "8123"});
  EXPECT_TRUE(serve.serve);
  EXPECT_EQ(serve.port, 8123);
  // 70000 parses as a number but lies above 65535, whereas the next case has no value after the
  // flag at all.
  EXPECT_FALSE(parseCommandLine({"vendrix", "--serve", "--port", "70000"}).error.empty());
  EXPECT_FALSE(parseCommandLine({"vendrix", "--port"}).error.empty());

  auto invoke = parseCommandLine({"vendrix", "invoke", "print_escpos", R"({"host":"127.0.0.1"})"});
  EXPECT_TRUE(invoke.invoke);
  EXPECT_EQ(invoke.command, "print_escpos");
  EXPECT_EQ(invoke.commandArgs, R"({"host":"127.0.0.1"})");
  // Without a fourth argument the command gets an empty JSON object, not an empty string.
  EXPECT_EQ(parseCommandLine({"vendrix", "invoke", "discover_printers"}).commandArgs, "{}");
}

TEST(CommandLine, HelpAsksForTheUsageAndAnUnknownArgumentIsAnError) {
  struct Case {
    std::vector<std::string> args;
    bool help;
    bool error;
  } cases[] = {
      {{"vendrix", "--help"}, true, false},
      {{"vendrix", "-h"}, true, false},
      {{"vendrix", "--serve", "--help"}, true, false},
      {{"vendrix"}, false, false},
      {{"vendrix", "--minimized", "--demo"}, false, false},
      {{"vendrix", "--hepl"}, false, true},
      {{"vendrix", "--minimized=1"}, false, true},
      {{"vendrix", "serve"}, false, true},
      {{"vendrix", "--serve", "--port", "8123", "extra"}, false, true},
      {{"vendrix", "invoke", "discover_printers", "{}", "extra"}, false, true},
      {{"vendrix", "invoke"}, false, true},
  };
  for (const auto& c : cases) {
    auto line = parseCommandLine(c.args);
    EXPECT_EQ(line.help, c.help) << c.args.back();
    EXPECT_EQ(!line.error.empty(), c.error) << c.args.back() << ": " << line.error;
  }
  // Looks for the offending text and not the full sentence, so the message can be reworded as long
  // as it quotes the argument.
  EXPECT_NE(parseCommandLine({"vendrix", "--hepl"}).error.find("--hepl"), std::string::npos)
      << "the mistake is named";
  EXPECT_NE(std::string(commandLineUsage()).find("--minimized"), std::string::npos);
}

} // namespace
} // namespace vx::host
