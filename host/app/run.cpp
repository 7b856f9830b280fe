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

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

namespace vx::host {
namespace {

int invokeOnce(const CommandLine& line) {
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

// SIGINT and SIGTERM stop the interface loop in order (through `interface` once it is set, so
// that a sign-in token on its way to the secret store lands first). The handler only writes a
// byte to a pipe, so it may run on any thread: libraries start threads of their own before
// main (WebKit does), and a signal blocked in ours would be delivered to one of theirs. A thread
// reads the pipe so that no signal handler has to touch the loop.
class StopOnSignal {
public:
  app::Interface* interface = nullptr; // read on the loop's thread only

  explicit StopOnSignal(ui::Loop& loop) {
    if (::pipe2(pipe_, O_CLOEXEC) != 0) pipe_[0] = pipe_[1] = -1;
    writeEnd() = pipe_[1];
    struct sigaction action {};
    action.sa_handler = [](int) {
      int saved = errno;
      writeByte(writeEnd().load(), 's');
      errno = saved;
    };
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, &previousInt_);
    sigaction(SIGTERM, &action, &previousTerm_);
    waiter_ = std::thread([this, &loop] {
      char byte = 0;
      ssize_t n;
      do {
        n = ::read(pipe_[0], &byte, 1);
      } while (n < 0 && errno == EINTR);
      if (n != 1 || byte != 's') return;
      loop.post([this, &loop] {
        if (interface)
          interface->stopSoon(loop, app::Interface::kStopLimitMs);
        else
          loop.quit(0);
      });
    });
  }
  ~StopOnSignal() {
    sigaction(SIGINT, &previousInt_, nullptr);
    sigaction(SIGTERM, &previousTerm_, nullptr);
    writeByte(pipe_[1], 'q');
    waiter_.join();
    writeEnd() = -1;
    for (int fd : pipe_)
      if (fd >= 0) ::close(fd);
  }

private:
  // Async-signal-safe; a full pipe already holds a stop.
  static void writeByte(int fd, char byte) {
    if (fd >= 0 && ::write(fd, &byte, 1) < 0) return;
  }
  static std::atomic<int>& writeEnd() {
    static std::atomic<int> fd{-1}; // lock-free, so the handler may read it
    return fd;
  }

  int pipe_[2] = {-1, -1};
  struct sigaction previousInt_ {};
  struct sigaction previousTerm_ {};
  std::thread waiter_;
};

int serve(const CommandLine& line) {
  ui::Loop loop;
  StopOnSignal stop(loop);
  // One Vendrix per profile; the demo shop only once this run has the profile.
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
  if (VENDRIX_TEST_HOOKS && std::getenv("VENDRIX_TESTING")) {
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
  if (!line.error.empty()) {
    std::fprintf(stderr, "vendrix: %s\n\n%s", line.error.c_str(), commandLineUsage());
    return 2;
  }
  if (line.help) {
    std::fputs(commandLineUsage(), stdout);
    return 0;
  }
  if (line.invoke) return invokeOnce(line);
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
