// vendrix-sandbox: runs the local backend stand-in until interrupted.
//   vendrix-sandbox [--port N] [--data FILE]
#include "sandbox/sandbox.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <pthread.h>
#include <string>

namespace {

int usage(const char* program) {
  std::fprintf(stderr, "usage: %s [--port N] [--data FILE]\n", program);
  return 2;
}

} // namespace

int main(int argc, char** argv) {
  vx::sandbox::SandboxOptions options;
  int port = 0;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    // An option in last place has no value after it; refusing it here lets both branches below
    // read argv[++i] without a check of their own.
    if ((arg == "--port" || arg == "--data") && i + 1 >= argc) return usage(argv[0]);
    if (arg == "--port") {
      char* end = nullptr;
      long value = std::strtol(argv[++i], &end, 10);
      // strtol stops at the first character it cannot use, so "80x" leaves end on the 'x' and is
      // refused.
      if (*end != '\0' || value < 0 || value > 65535) return usage(argv[0]);
      port = static_cast<int>(value);
    } else if (arg == "--data") {
      options.dataPath = argv[++i];
    } else {
      return usage(argv[0]);
    }
  }
  // Shared by the log callback and the banner below, so a line logged by a server thread cannot
  // land in the middle of the banner.
  static std::mutex printing;
  options.log = [](const std::string& line) {
    std::lock_guard lock(printing);
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
  };

  // The server's threads inherit a mask without SIGINT and SIGTERM; only sigwait below takes them.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  // Has to come before the sandbox is built and started: a thread that already exists keeps its
  // own mask and could still be ended by the signal.
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  vx::sandbox::Sandbox sandbox(std::move(options));
  if (!sandbox.start(port)) {
    std::fprintf(stderr, "vendrix-sandbox: %s\n", sandbox.error().c_str());
    return 1;
  }
  auto demo = sandbox.demoCredentials();
  {
    // Held for the banner only; kept through the wait below, it would block each thread that logs.
    std::lock_guard lock(printing);
    std::printf("\nVendrix sandbox backend: %s\n", sandbox.baseUrl().c_str());
    if (!demo.email.empty()) {
      std::printf("Demo sign-in:   %s\n", demo.email.c_str());
      std::printf("Password:       %s (new on every start; staff accounts "
                  "brian@ and aisha@kilimani-corner.example share it)\n",
                  demo.password.c_str());
    }
    std::printf("Sign-in codes are printed below as \"Sign-in code for <e-mail>: <code>\".\n");
    std::printf("Test controls:  %s/__sandbox/... with header X-Sandbox-Control: %s\n\n",
                sandbox.url().c_str(), sandbox.controlToken().c_str());
    std::fflush(stdout);
  }

  int received = 0;
  // A blocked signal stays pending, so a Ctrl-C pressed during start-up is taken here at once.
  sigwait(&stopSignals, &received);
  sandbox.stop();
  return 0;
}
