#include "host/app/run.h"

#include "host/app/command_line.h"
#include "host/app/host_dispatcher.h"
#include "host/app/profile_start.h"
#ifdef VENDRIX_HAVE_DESKTOP
#include "host/app/desktop.h"
#include "host/platform/gtk/gtk_shell.h"
#endif
#include "host/serve/http_view.h"
#include "ui/app/interface.h"
#include "ui/core/api/api_settings.h"
#include "ui/runtime/log.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <pthread.h>
#include <thread>

namespace vx::host {
namespace {

int invokeOnce(const CommandLine& line) {
  if (!line.error.empty()) {
    std::fprintf(stderr, "%s\n", line.error.c_str());
    return 2;
  }
  auto args = nlohmann::json::parse(line.commandArgs, nullptr, false);
  if (args.is_discarded()) {
    std::fprintf(stderr, "the arguments are not JSON: %s\n", line.commandArgs.c_str());
    return 2;
  }
  auto answer = dispatchForInterface(line.command, args);
  if (!answer.ok) {
    std::fprintf(stderr, "%s\n", answer.error.c_str());
    return 1;
  }
  std::printf("%s\n", answer.value.dump().c_str());
  return 0;
}

// The thread that waits for SIGINT and SIGTERM. Threads that libraries start before main (the
// JavaScript engine's heap scavenger) do not block them, so a signal may land on one of those:
// a handler there hands it on to the waiting thread instead of ending the process.
pthread_t signalWaiter;

void forwardToWaiter(int signal) {
  pthread_kill(signalWaiter, signal);
}

// SIGINT and SIGTERM stop the interface loop in order (through `interface` once it is set, so
// that a sign-in token on its way to the secret store lands first); a thread waits for them so
// that no signal handler has to touch the loop.
class StopOnSignal {
public:
  app::Interface* interface = nullptr; // read on the loop's thread only

  explicit StopOnSignal(ui::Loop& loop) {
    sigemptyset(&signals_);
    sigaddset(&signals_, SIGINT);
    sigaddset(&signals_, SIGTERM);
    sigaddset(&signals_, SIGUSR1);
    pthread_sigmask(SIG_BLOCK, &signals_, nullptr);
    waiter_ = std::thread([this, &loop] {
      int signal = 0;
      sigwait(&signals_, &signal);
      if (signal == SIGUSR1) return;
      loop.post([this, &loop] {
        if (interface)
          interface->stopSoon(loop, app::Interface::kStopLimitMs);
        else
          loop.quit(0);
      });
    });
    signalWaiter = waiter_.native_handle();
    struct sigaction forward {};
    forward.sa_handler = forwardToWaiter;
    sigemptyset(&forward.sa_mask);
    forward.sa_flags = SA_RESTART;
    sigaction(SIGINT, &forward, nullptr);
    sigaction(SIGTERM, &forward, nullptr);
  }
  ~StopOnSignal() {
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    pthread_kill(waiter_.native_handle(), SIGUSR1);
    waiter_.join();
  }

private:
  sigset_t signals_;
  std::thread waiter_;
};

int serve(const CommandLine& line) {
  ui::Loop loop;
  StopOnSignal stop(loop);
  // One Vendrix per profile; the demo shop only once this run has the profile. After the
  // signals are blocked, so that none of the shop's threads takes a SIGINT meant for the loop.
  std::string error;
  auto profile = takeProfile(line.demo, error);
  if (!profile) {
    std::fprintf(stderr, "vendrix: %s\n", error.c_str());
    return 1;
  }
  HttpView::Options options;
  options.port = line.port.value_or(0);
  // After the profile is taken: the demo shop's address is known by then.
  options.backendUrl = api::ApiSettings::fromEnvironment().backendUrl;
  if (std::getenv("VENDRIX_TESTING")) {
    if (const char* latency = std::getenv("VENDRIX_TEST_VIEW_LATENCY_MS"))
      options.latencyMs = std::atoi(latency);
  }
  HttpView view(options);
  if (!view.start()) {
    std::fprintf(stderr, "vendrix: could not listen on 127.0.0.1:%d\n", options.port);
    return 1;
  }
  int code;
  {
    app::Interface interface(loop, view, dispatchForInterface);
    stop.interface = &interface;
    std::printf("Vendrix is ready. Open this address in a browser:\n  %s\n", view.url().c_str());
    std::fflush(stdout);
    code = loop.run();
    stop.interface = nullptr;
  }
  view.stop();
  return code;
}

} // namespace

int run(int argc, char** argv) {
  std::vector<std::string> args(argv, argv + argc);
  CommandLine line = parseCommandLine(args);
  if (line.invoke) return invokeOnce(line);
  if (!line.error.empty()) {
    std::fprintf(stderr, "vendrix: %s\n", line.error.c_str());
    return 2;
  }
  // The profile (and, for --demo, the sandbox shop) is taken by whichever mode runs, once it
  // knows it runs: a desktop launch that hands over to a running window starts nothing.
  if (!line.serve) {
#ifdef VENDRIX_HAVE_DESKTOP
    if (platform::gtk::displayAvailable()) return runDesktop(line);
    std::printf("No display to open the Vendrix window on (neither DISPLAY nor WAYLAND_DISPLAY "
                "can be used); serving the interface to a browser instead.\n");
#else
    std::printf("This build has no desktop window; serving the interface to a browser.\n");
#endif
    std::fflush(stdout);
  }
  return serve(line);
}

} // namespace vx::host
