/*
 * Starts the sandbox shop in this process, points the interface at it through the environment and
 * prints how to sign in. The shop's log and the start-up text share standard output, kept apart by
 * one mutex.
 */
#include "host/app/demo.h"

#include "sandbox/sandbox.h"
#include "ui/core/storage/data_directory.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace vx::host {
namespace {

std::mutex printing;

void printLine(const std::string& line) {
  std::lock_guard lock(printing);
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

} // namespace

std::unique_ptr<sandbox::Sandbox> startDemoBackend(std::string& error) {
  auto dir = storage::dataDirectory();
  if (!storage::ensurePrivateDirectory(dir, error)) {
    // The right-hand side is built in full before the assignment, so the reason already in error
    // survives inside the longer message.
    error = "the demo shop cannot keep its data in " + dir.string() + ": " + error;
    return nullptr;
  }
  sandbox::SandboxOptions options;
  options.dataPath = (dir / "demo-shop.db").string();
  // The shop's log is where its e-mails and WhatsApp messages "arrive": sign-in codes included.
  options.log = printLine;
  auto shop = std::make_unique<sandbox::Sandbox>(std::move(options));
  if (!shop->start(0)) {
    error = "the demo shop did not start: " + shop->error();
    return nullptr;
  }
  ::setenv("VENDRIX_API_URL", shop->url().c_str(), 1);
  auto demo = shop->demoCredentials();
  // Held over the whole block so no log line lands in the middle. printLine() must not be called
  // from here: it would lock the same non-recursive mutex again.
  std::lock_guard lock(printing);
  std::printf("\nVendrix demo shop: %s\n", shop->url().c_str());
  if (!demo.email.empty()) {
    std::printf("Sign in as:  %s\n", demo.email.c_str());
    std::printf("Password:    %s (new on every start; the staff accounts brian@ and "
                "aisha@kilimani-corner.example share it)\n",
                demo.password.c_str());
  }
  std::printf("Sign-in codes are printed here as they are sent.\n\n");
  std::fflush(stdout);
  return shop;
}

} // namespace vx::host
