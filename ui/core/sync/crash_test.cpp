// Power cuts and crashes: a child process records 200 offline sales while this test kills it
// with SIGKILL at random moments and starts it again, and the sandbox fails or drops a share of
// the pushes. In the end the backend holds exactly the sales the device recorded, each once.
#include "sandbox/sandbox_test_support.h"
#include "ui/core/storage/database.h"
#include "ui/core/storage/sync_persistence.h"
#include "ui/core/storage/test_profile.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <poll.h>
#include <random>
#include <set>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace vx::sync {
namespace {

using nlohmann::json;
namespace sb = vx::sandbox;

constexpr int kSales = 200;

// One run of the child: its output lines as they arrive, and its end.
class Child {
public:
  Child(const std::vector<std::string>& args, const std::string& token,
        const std::string& logFile) {
    int fds[2];
    if (::pipe(fds) != 0) throw std::runtime_error("pipe");
    pid_ = ::fork();
    if (pid_ < 0) throw std::runtime_error("fork");
    if (pid_ == 0) {
      ::dup2(fds[1], STDOUT_FILENO);
      int log = ::open(logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
      if (log >= 0) ::dup2(log, STDERR_FILENO);
      ::close(fds[0]);
      ::close(fds[1]);
      ::setenv("VX_CRASH_TOKEN", token.c_str(), 1);
      std::vector<char*> argv;
      for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
    ::close(fds[1]);
    out_ = fds[0];
  }
  ~Child() {
    kill();
    if (out_ >= 0) ::close(out_);
  }

  // Reads output until `until` (real time) or the end of the stream; complete lines only.
  void read(std::chrono::steady_clock::time_point until) {
    while (out_ >= 0) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          until - std::chrono::steady_clock::now());
      if (left.count() <= 0) return;
      pollfd p{out_, POLLIN, 0};
      if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) return;
      char buf[4096];
      ssize_t n = ::read(out_, buf, sizeof buf);
      if (n <= 0) {
        ::close(out_);
        out_ = -1;
        return;
      }
      pending_.append(buf, static_cast<std::size_t>(n));
      for (auto nl = pending_.find('\n'); nl != std::string::npos; nl = pending_.find('\n')) {
        lines_.push_back(pending_.substr(0, nl));
        pending_.erase(0, nl + 1);
      }
    }
  }
  std::size_t count(const std::string& prefix) const {
    std::size_t n = 0;
    for (const auto& l : lines_)
      n += l.rfind(prefix, 0) == 0 ? 1 : 0;
    return n;
  }
  bool running() const { return out_ >= 0; }
  bool saw(const std::string& line) const {
    for (const auto& l : lines_)
      if (l == line) return true;
    return false;
  }
  void kill() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    wait();
  }
  int wait() {
    if (pid_ <= 0) return status_;
    ::waitpid(pid_, &status_, 0);
    pid_ = -1;
    return status_;
  }
  // After the child is gone: whatever it wrote before dying is still in the pipe.
  void drainOutput(std::chrono::seconds limit = std::chrono::seconds(5)) {
    read(std::chrono::steady_clock::now() + limit);
  }
  const std::vector<std::string>& lines() const { return lines_; }

private:
  pid_t pid_ = -1;
  int out_ = -1;
  int status_ = 0;
  std::string pending_;
  std::vector<std::string> lines_;
};

std::string tail(const std::string& file) {
  std::ifstream in(file);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return text.size() > 3000 ? text.substr(text.size() - 3000) : text;
}

std::set<std::string> localOrders(const std::filesystem::path& profile) {
  storage::Database db(profile);
  std::set<std::string> ids;
  for (const auto& row : storage::SyncPersistence(db).loadTable("orders"))
    ids.insert(row.value("_id", ""));
  return ids;
}

TEST(CrashTest, EverySaleReportedRecordedReachesTheBackendExactlyOnce) {
#ifndef VX_SYNC_CRASH_CHILD
  GTEST_SKIP() << "the crash test's child program is not built";
#else
  std::uint32_t seed = 20251215;
  if (const char* s = std::getenv("VX_CRASH_SEED"))
    seed = static_cast<std::uint32_t>(std::stoul(s));
  std::printf("crash test seed: %u (set VX_CRASH_SEED to repeat another)\n", seed);
  RecordProperty("seed", static_cast<int>(seed));
  std::mt19937 random(seed);

  sb::testing::Harness sandbox;
  const std::string token = sandbox.signIn();
  ASSERT_FALSE(token.empty());
  storage::testing::TempProfile tmp;
  const std::string profile = tmp.dir().string();
  const std::string logFile = (tmp.root() / "child.log").string();
  const std::string account = sb::demo::sellerId();

  std::set<std::string> reported;
  int kills = 0;
  const auto started = std::chrono::steady_clock::now();
  for (int restart = 0; restart < 100 && static_cast<int>(reported.size()) < kSales; ++restart) {
    // A share of the pushes fails or loses its connection.
    sandbox.sandbox.clearFaults();
    std::uniform_int_distribution<int> faults(0, 3);
    sandbox.sandbox.failNext("POST /sync/push", faults(random), 503);
    sandbox.sandbox.dropNext("POST /sync/push", faults(random));

    const int remaining = kSales - static_cast<int>(reported.size());
    Child child({VX_SYNC_CRASH_CHILD, profile, sandbox.sandbox.url(), account,
                 std::to_string(remaining), std::to_string(random())},
                token, logFile);
    // Let it record a random number of sales, then a random moment more, and cut the power:
    // in the middle of a sale's commit, of a push, of a table write.
    std::uniform_int_distribution<int> salesBeforeKill(0, 15);
    std::uniform_int_distribution<int> extraMs(0, 10);
    const std::size_t target = static_cast<std::size_t>(salesBeforeKill(random));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while ((!child.saw("ready") ||
            child.count("recorded ") < std::min<std::size_t>(target, remaining)) &&
           child.running() && std::chrono::steady_clock::now() < deadline)
      child.read(std::chrono::steady_clock::now() + std::chrono::milliseconds(5));
    ASSERT_TRUE(child.saw("ready")) << "the child did not start:\n" << tail(logFile);
    child.read(std::chrono::steady_clock::now() + std::chrono::milliseconds(extraMs(random)));
    child.kill();
    ++kills;
    // The killed process's change stream would hold a server thread until its next keep-alive.
    sandbox.sandbox.endChangeStreams();
    child.drainOutput();
    for (const auto& line : child.lines()) {
      ASSERT_EQ(line.rfind("failed", 0), std::string::npos) << line;
      if (line.rfind("recorded ", 0) == 0) reported.insert(line.substr(9));
    }
    // A sale reported recorded survives the crash in the local orders table.
    auto local = localOrders(tmp.dir());
    for (const auto& id : reported)
      ASSERT_TRUE(local.count(id))
          << "sale " << id << " was lost by the crash after restart " << restart;
  }
  ASSERT_GE(static_cast<int>(reported.size()), kSales) << "not enough sales were recorded";

  // The last run, undisturbed, pushes whatever is still queued.
  sandbox.sandbox.clearFaults();
  const auto lastStarted = std::chrono::steady_clock::now();
  Child last({VX_SYNC_CRASH_CHILD, profile, sandbox.sandbox.url(), account, "0", "1"}, token,
             logFile);
  last.drainOutput(std::chrono::seconds(45));
  EXPECT_EQ(last.wait(), 0) << tail(logFile);
  ASSERT_TRUE(last.saw("drained")) << tail(logFile);
  const auto lastMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                          std::chrono::steady_clock::now() - lastStarted)
                          .count();

  auto local = localOrders(tmp.dir());
  json body = sb::testing::bodyOf(sandbox.get("/orders?limit=500", token));
  std::map<std::string, int> onServer;
  std::map<std::string, int> clientIds;
  for (const auto& o : body.value("orders", json::array())) {
    if (o.value("platform", "") != "pos-offline") continue;
    ++onServer[o["_id"].get<std::string>()];
    ++clientIds[o.value("client_uuid", "")];
  }
  for (const auto& id : reported)
    EXPECT_EQ(onServer[id], 1) << "a reported sale is missing on the backend: " << id;
  for (const auto& [cid, n] : clientIds)
    EXPECT_EQ(n, 1) << "a sale reached the backend twice: " << cid;
  // A sale whose commit finished just before a kill, before its line was printed, was recorded
  // too (it is on disk): at most one per kill, and never one the device does not hold.
  int unreported = 0;
  for (const auto& [id, n] : onServer) {
    if (reported.count(id)) continue;
    ++unreported;
    EXPECT_TRUE(local.count(id)) << "the backend holds a sale the device never recorded: " << id;
  }
  EXPECT_LE(unreported, kills);
  EXPECT_EQ(sandbox.sandbox.counts().ordersCreated, static_cast<int>(onServer.size()));
  std::printf("crash test: %zu sales reported, %d unreported but stored, %d kills, last run "
              "%lld ms, %lld ms in all\n",
              reported.size(), unreported, kills, static_cast<long long>(lastMs),
              static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                         std::chrono::steady_clock::now() - started)
                                         .count()));
#endif
}

} // namespace
} // namespace vx::sync
