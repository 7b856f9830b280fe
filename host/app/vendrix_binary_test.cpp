// The `vendrix` executable itself, run as a person runs it from a shell: what it prints and the
// status it ends with. Never with a display, and with a home of its own, so that nothing here
// can open a window or the person's profile.
#include "testing/temp_dir.h"

#include <array>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace vx::host {
namespace {

namespace fs = std::filesystem;

// The outputs are kept even when status is empty, so a failing test can show what was printed
// before the run was ended.
struct Ran {
  std::optional<int> status; // the exit status; nothing when it did not end in time
  std::string out;
  std::string err;
};

// Beside this test executable unless $VENDRIX_BINARY names another.
std::string vendrixBinary() {
  // A variable that is set but empty counts as not set.
  if (const char* path = std::getenv("VENDRIX_BINARY"); path && *path) return path;
  return (fs::read_symlink("/proc/self/exe").parent_path() / "vendrix").string();
}

// Runs vendrix with `args`; a run that goes on (started the application) is ended and reported
// as not ended.
Ran runVendrix(const std::vector<std::string>& args, const fs::path& home) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    std::string entry(*e);
    for (const char* drop : {"DISPLAY=", "WAYLAND_DISPLAY=", "HOME=", "XDG_DATA_HOME=",
                             "XDG_CONFIG_HOME=", "XDG_RUNTIME_DIR="}) {
      // rfind with position 0 is a prefix test. The "=" in each prefix matters: "HOME=/x" is
      // dropped while "HOMEPAGE=x" stays. A cleared entry matches none of the later prefixes and
      // is left out below.
      if (entry.rfind(drop, 0) == 0) entry.clear();
    }
    if (!entry.empty()) env.push_back(entry);
  }
  env.push_back("HOME=" + home.string());
  env.push_back("XDG_DATA_HOME=" + (home / "data").string());
  env.push_back("XDG_CONFIG_HOME=" + (home / "config").string());

  std::vector<std::string> argv = {vendrixBinary()};
  argv.insert(argv.end(), args.begin(), args.end());
  // The pointers lead into the strings' own buffers, so argv and env must stay unchanged until the
  // spawn. The null at the end is how posix_spawn finds the end of each list.
  auto pointers = [](std::vector<std::string>& strings) {
    std::vector<char*> p;
    for (auto& s : strings)
      p.push_back(s.data());
    p.push_back(nullptr);
    return p;
  };
  auto argp = pointers(argv);
  auto envp = pointers(env);

  int out[2], err[2];
  // Close-on-exec keeps the four pipe descriptors themselves out of the child; the copies made by
  // dup2 onto 1 and 2 do not carry the flag and survive.
  if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err[1], 2);
  // A run that reads its standard input gets the end of file at once instead of waiting on the
  // terminal of the test.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  pid_t pid = -1;
  int rc = posix_spawn(&pid, argv[0].c_str(), &actions, nullptr, argp.data(), envp.data());
  // With the child started, the parent closes its own write ends: a pipe reports its end only when
  // no writer is left, so the loop below would otherwise wait out the whole bound.
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  ::close(err[1]);
  Ran ran;
  if (rc != 0) {
    ::close(out[0]);
    ::close(err[0]);
    ran.err = "could not run " + argv[0];
    return ran;
  }
  // Until both outputs end (the process exited) or the bound passes.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  std::array<pollfd, 2> fds{{{out[0], POLLIN, 0}, {err[0], POLLIN, 0}}};
  int open = 2;
  while (open > 0) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                    until - std::chrono::steady_clock::now())
                    .count();
    if (left <= 0) break;
    // A timeout (0) or an interrupted call (-1) goes back to the top, where the time left is
    // worked out again and ends the loop once it is used up.
    if (::poll(fds.data(), fds.size(), static_cast<int>(left)) <= 0) continue;
    for (std::size_t i = 0; i < fds.size(); ++i) {
      // A hang-up also leads to a read, since output may still be waiting in the pipe; only a read
      // that returns nothing closes it.
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      char buffer[4096];
      ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        (i == 0 ? ran.out : ran.err).append(buffer, static_cast<std::size_t>(n));
      } else {
        ::close(fds[i].fd);
        // poll skips entries with a negative descriptor, so the finished pipe stays in the array
        // without waking the loop.
        fds[i].fd = -1;
        --open;
      }
    }
  }
  for (auto& p : fds) {
    if (p.fd >= 0) ::close(p.fd);
  }
  int status = 0;
  // A pipe still open here means the bound passed. The child is killed and then waited for, so
  // that it does not remain as a zombie, and status stays empty.
  if (open > 0) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    return ran;
  }
  ::waitpid(pid, &status, 0);
  // A run ended by a signal has no exit status, so status stays empty for it too.
  if (WIFEXITED(status)) ran.status = WEXITSTATUS(status);
  return ran;
}

// GoogleTest builds a new fixture for each test, so each one starts with an empty home of its own.
class VendrixBinary : public ::testing::Test {
protected:
  Ran run(const std::vector<std::string>& args) { return runVendrix(args, home.path()); }
  vx::testing::TempDir home;
};

TEST_F(VendrixBinary, HelpPrintsTheUsageAndAnUnknownArgumentStartsNothing) {
  Ran help = run({"--help"});
  EXPECT_EQ(help.status, 0) << help.err;
  EXPECT_NE(help.out.find("usage: vendrix"), std::string::npos) << help.out;
  EXPECT_NE(help.out.find("--minimized"), std::string::npos);

  Ran wrong = run({"--minimised"});
  // Stops the test here when there is no status, because the next line dereferences it.
  ASSERT_TRUE(wrong.status.has_value()) << "it started instead:\n" << wrong.out << wrong.err;
  EXPECT_NE(*wrong.status, 0);
  EXPECT_NE(wrong.err.find("--minimised"), std::string::npos) << wrong.err;
  EXPECT_NE(wrong.err.find("usage: vendrix"), std::string::npos) << wrong.err;
  EXPECT_EQ(wrong.out, "");
  EXPECT_FALSE(fs::exists(home.path() / "data" / "vendrix")) << "no profile was opened";
}

TEST_F(VendrixBinary, InvokeAnswersInTheRecordsFieldOrder) {
  Ran found = run({"invoke", "discover_printers", R"({"scanLan":false})"});
  ASSERT_EQ(found.status, 0) << found.err;
  // The order is checked on the raw text, as a prefix. The parse below uses ordered_json because
  // the plain json type sorts its keys and would hide the order.
  ASSERT_EQ(found.out.rfind(R"({"lan":[],"system":[],"serial":[)", 0), 0u) << found.out;
  auto answer = nlohmann::ordered_json::parse(found.out, nullptr, false);
  ASSERT_TRUE(answer.is_object()) << found.out;
  // On a machine without serial ports the list is empty and this loop checks nothing.
  for (const auto& port : answer["serial"]) {
    std::vector<std::string> keys;
    for (const auto& [key, value] : port.items())
      keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"port", "kind"}));
  }
}

} // namespace
} // namespace vx::host
