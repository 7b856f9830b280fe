// Records offline sales one by one and lets the sync engine push them, for the crash test, which
// kills this process at random moments. A sale's id is printed (and flushed) only after
// createOfflineOrder reported it recorded.
//
//   sync_crash_child PROFILE_DIR BACKEND_URL ACCOUNT COUNT SEED
//   (the bearer token comes in VX_CRASH_TOKEN, not on the command line)
//
// COUNT 0: push what is queued, then print "drained" and exit 0 (non-zero if it could not).

#include "ui/core/api/requester.h"
#include "ui/core/storage/database.h"
#include "ui/core/sync/sync.h"
#include "ui/runtime/context.h"
#include "ui/runtime/loop.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <unistd.h>

namespace {

void say(const std::string& line) {
  std::string text = line + "\n";
  // Straight to the pipe: nothing stays in a buffer that a SIGKILL would lose.
  const char* p = text.data();
  std::size_t left = text.size();
  while (left > 0) {
    ssize_t n = ::write(STDOUT_FILENO, p, left);
    if (n <= 0) std::_Exit(3);
    p += n;
    left -= static_cast<std::size_t>(n);
  }
}

vx::ui::Task<void> drainAll(bool* done, bool* ok) {
  for (int attempt = 0; attempt < 20 && !*ok; ++attempt) {
    *ok = co_await vx::sync::syncNow();
    if (!*ok) co_await vx::ui::delay(250);
  }
  *done = true;
}

} // namespace

int main(int argc, char** argv) {
  if (argc != 6) {
    std::fprintf(stderr, "usage: %s PROFILE_DIR BACKEND_URL ACCOUNT COUNT SEED\n", argv[0]);
    return 2;
  }
  const char* token = std::getenv("VX_CRASH_TOKEN");
  if (!token) return 2;
  const std::string profile = argv[1];
  const std::string url = argv[2];
  const std::string account = argv[3];
  const int count = std::atoi(argv[4]);
  std::mt19937 random(static_cast<std::uint32_t>(std::strtoul(argv[5], nullptr, 10)));

  vx::ui::Loop loop;
  int exitCode = 0;
  {
    vx::ui::Context context;
    context.put(std::make_shared<vx::storage::Database>(profile));
    vx::api::api().setBackendUrl(url);
    vx::sync::SyncOptions options;
    options.getToken = [t = std::string(token)] { return std::optional<std::string>(t); };
    options.accountId = account;
    vx::sync::startSync(std::move(options));
    say("ready");

    std::uniform_int_distribution<int> pause(0, 3);
    for (int i = 0; i < count; ++i) {
      vx::sync::OfflineOrderInput sale;
      sale.items.emplace_back("White Sugar 1kg", 185, 1 + i % 3);
      sale.sellerId = account;
      try {
        auto recorded = vx::sync::createOfflineOrder(sale);
        say("recorded " + recorded.orderId);
      } catch (const std::exception& e) {
        say(std::string("failed ") + e.what());
      }
      loop.runOnce(pause(random)); // pushes go on between sales
    }

    if (count == 0) {
      bool done = false, ok = false;
      vx::sync::syncEngine().spawn(drainAll(&done, &ok));
      loop.runUntil([&] { return done; }, 30000);
      say(done && ok ? "drained" : "not drained");
      exitCode = done && ok ? 0 : 1;
    } else {
      loop.runUntil([] { return false; }, 60000); // keeps pushing until killed
    }
    vx::sync::stopSync();
    loop.runUntilIdle();
  }
  loop.runUntilIdle();
  return exitCode;
}
