/*
 * Runs the application under test and its helper programs as child processes, and talks to the
 * application over a socket. An X server comes first, then a process given a profile and that
 * server's display. The process gets one end of a socket pair as descriptor 3, while ProbeClient
 * holds the other, where requests, replies and events travel as JSON, one message a line. Children
 * are started with posix_spawn and reaped with waitpid, polled by waitUntil up to a deadline.
 * Screenshots and PDF text come from command-line tools, and a missing tool gives an empty result,
 * not an exception.
 */
#include "testing/desktop/desktop_harness.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <poll.h>
#include <regex>
#include <spawn.h>
#include <sstream>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace vx::testing::desktop {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// The first executable match on PATH wins. The full path is needed because posix_spawn, unlike
// posix_spawnp, does not search PATH itself.
std::optional<std::string> findProgram(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "/usr/bin:/bin");
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    fs::path candidate = fs::path(dir) / name;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
  }
  return std::nullopt;
}

// The current environment with some variables replaced and some removed.
std::vector<std::string>
environmentWith(const std::vector<std::pair<std::string, std::string>>& set,
                const std::vector<std::string>& remove = {}) {
  std::vector<std::string> out;
  for (char** e = environ; *e; ++e) {
    std::string entry = *e;
    // Matched by the part before the first '=', so an entry like "A=b=c" has the key "A".
    std::string key = entry.substr(0, entry.find('='));
    bool replaced = std::find(remove.begin(), remove.end(), key) != remove.end();
    for (const auto& [k, v] : set)
      replaced = replaced || k == key;
    if (!replaced) out.push_back(entry);
  }
  // The inherited entries with these keys were dropped above, so the child does not see an old
  // value beside the new one.
  for (const auto& [k, v] : set)
    out.push_back(k + "=" + v);
  return out;
}

// Builds the null-terminated array that posix_spawn expects for arguments and environment. The
// pointers are borrowed: the strings must outlive the array and must not be changed or moved while
// it is in use.
std::vector<char*> pointers(std::vector<std::string>& strings) {
  std::vector<char*> out;
  for (auto& s : strings)
    out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

// Reaps the child if it ends in time. Empty means it is still running at the deadline, or that
// waitpid failed, for instance because the child was reaped before.
std::optional<int> waitChild(pid_t pid, Millis deadline) {
  std::optional<int> status;
  waitUntil(
      [&] {
        int s = 0;
        pid_t r = ::waitpid(pid, &s, WNOHANG);
        // A normal exit gives its own code and a signal gives 128 plus its number, as shells do:
        // SIGKILL (9) becomes 137.
        if (r == pid) status = WIFEXITED(s) ? WEXITSTATUS(s) : 128 + WTERMSIG(s);
        // Zero means still running. An error (-1) ends the wait as well, since asking again would
        // not help.
        return r != 0;
      },
      deadline);
  return status;
}

} // namespace

bool waitUntil(const std::function<bool()>& pred, Millis deadline) {
  auto until = Clock::now() + deadline;
  while (true) {
    // Checked before the clock, so pred runs at least once even with a deadline of zero. A slow
    // pred is not interrupted and can overrun the deadline by its own length.
    if (pred()) return true;
    if (Clock::now() >= until) return false;
    std::this_thread::sleep_for(10ms);
  }
}

std::unique_ptr<XServer> XServer::start(std::string& whyNot, const std::string& screen) {
  auto xvfb = findProgram("Xvfb");
  if (!xvfb) {
    whyNot = "Xvfb is not installed (scripts/setup installs it)";
    return nullptr;
  }
  int fds[2];
  if (::pipe(fds) != 0) {
    whyNot = "no pipe";
    return nullptr;
  }
  std::string fdText = std::to_string(fds[1]);
  std::vector<std::string> args = {*xvfb,  "-displayfd", fdText, "-screen", "0",
                                   screen, "-nolisten",  "tcp",  "-noreset"};
  auto argv = pointers(args);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child needs just the writing end, whose number it is told through -displayfd.
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  int rc = posix_spawn(&pid, xvfb->c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[1]);
  // The parent's copy of the writing end is closed by now. If it stayed open, the read below would
  // not see end of file when Xvfb dies early.
  if (rc != 0) {
    ::close(fds[0]);
    whyNot = std::string("Xvfb did not start: ") + std::strerror(rc);
    return nullptr;
  }
  // Xvfb writes its display number once it accepts clients.
  std::string number;
  auto until = Clock::now() + 20s;
  while (Clock::now() < until) {
    pollfd p{fds[0], POLLIN, 0};
    int left = static_cast<int>(std::chrono::duration_cast<Millis>(until - Clock::now()).count());
    // At least 1 ms, because poll takes a negative timeout as "wait for ever". A timeout or an
    // interruption goes back to the loop's own clock check.
    if (::poll(&p, 1, std::max(left, 1)) <= 0) continue;
    char c;
    ssize_t n = ::read(fds[0], &c, 1);
    // The number ends with a newline. End of file before any digit leaves it empty, which is
    // handled as a failed start below.
    if (n <= 0 || c == '\n') break;
    number += c;
  }
  ::close(fds[0]);
  if (number.empty()) {
    ::kill(pid, SIGTERM);
    // Reaped here because no XServer object exists yet whose destructor could do it.
    waitChild(pid, 5s);
    whyNot = "Xvfb did not report a display";
    return nullptr;
  }
  // The number "99" becomes the display ":99". From here the object owns the process and stops it
  // in its destructor.
  return std::unique_ptr<XServer>(new XServer(pid, ":" + number));
}

XServer::~XServer() {
  ::kill(pid_, SIGTERM);
  // Waiting also reaps the process, so no zombie stays behind. SIGKILL follows only when ten
  // seconds of SIGTERM were not enough.
  if (!waitChild(pid_, 10s)) {
    ::kill(pid_, SIGKILL);
    waitChild(pid_, 10s);
  }
}

TestProfile::TestProfile() {
  std::string pattern = (fs::temp_directory_path() / "vendrix-desktop-XXXXXX").string();
  // mkdtemp replaces the X's in the string's own buffer, so pattern holds the real name
  // afterwards.
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("no temporary directory");
  root_ = pattern;
  for (const char* dir : {"home", "config", "data", "cache", "run", "profile", "out"})
    fs::create_directories(root_ / dir);
  // The XDG base directory specification wants the runtime directory open to its owner alone,
  // whatever the umask left.
  fs::permissions(root_ / "run", fs::perms::owner_all);
}

TestProfile::~TestProfile() {
  // The error code overload keeps a failed removal from throwing out of a destructor.
  std::error_code ignored;
  fs::remove_all(root_, ignored);
}

fs::path TestProfile::autostartEntry() const {
  // Lies under the XDG_CONFIG_HOME that environment() sets. This only computes the path; the file
  // exists when the application has written it.
  return root_ / "config" / "autostart" / "ke.co.vendrix.desktop.desktop";
}

std::vector<std::pair<std::string, std::string>> TestProfile::environment() const {
  return {{"HOME", (root_ / "home").string()},
          {"XDG_CONFIG_HOME", (root_ / "config").string()},
          {"XDG_DATA_HOME", (root_ / "data").string()},
          {"XDG_CACHE_HOME", (root_ / "cache").string()},
          {"XDG_RUNTIME_DIR", (root_ / "run").string()},
          {"VENDRIX_DATA_DIR", (root_ / "profile").string()}};
}

ProbeClient::~ProbeClient() {
  ::close(fd_);
}

bool ProbeClient::readLine(std::string& line, Clock::time_point until) {
  while (true) {
    // Lines already buffered are served before the clock or the socket is looked at. One read can
    // bring several messages or half of one: after "a\nb" this returns "a" and keeps "b" for the
    // next call.
    auto end = buffer_.find('\n');
    if (end != std::string::npos) {
      line = buffer_.substr(0, end);
      buffer_.erase(0, end + 1);
      return true;
    }
    auto left = std::chrono::duration_cast<Millis>(until - Clock::now()).count();
    if (left <= 0) return false;
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(left)) <= 0) continue;
    char chunk[65536];
    ssize_t n = ::read(fd_, chunk, sizeof chunk);
    if (n <= 0) return false; // the process went away
    buffer_.append(chunk, static_cast<std::size_t>(n));
  }
}

std::optional<nlohmann::json> ProbeClient::call(const std::string& command, nlohmann::json fields,
                                                Millis deadline) {
  // The default argument is a JSON null, which has to become an object before the id and the
  // command are added.
  if (!fields.is_object()) fields = nlohmann::json::object();
  int id = nextId_++;
  fields["id"] = id;
  fields["cmd"] = command;
  // dump() escapes line breaks inside strings, so the newline added here is the only one and marks
  // the end of the message.
  std::string line = fields.dump() + "\n";
  // MSG_NOSIGNAL turns a vanished process into a failed send; otherwise SIGPIPE would end the test
  // program.
  if (::send(fd_, line.data(), line.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(line.size()))
    return std::nullopt;
  auto until = Clock::now() + deadline;
  std::string text;
  while (readLine(text, until)) {
    // With exceptions off, text that is not JSON gives a discarded value, which is no object and
    // is skipped.
    auto message = nlohmann::json::parse(text, nullptr, false);
    if (!message.is_object()) continue;
    if (message.contains("event")) {
      // Events that arrive while a reply is awaited are kept for waitEvent. A reply with another
      // id is dropped: if call 7 gave up, its late answer must not pass for that of call 8.
      events_.push_back(std::move(message));
    } else if (message.value("id", -1) == id) {
      return message;
    }
  }
  return std::nullopt;
}

std::optional<nlohmann::json> ProbeClient::eval(const std::string& body, Millis deadline) {
  auto reply = call("eval", {{"js", body}}, deadline);
  // A script that failed and a reply that never came look the same to the caller. A script that
  // returned null is different: it gives a JSON null inside the optional.
  if (!reply || !reply->value("ok", false)) return std::nullopt;
  return (*reply)["value"];
}

std::optional<nlohmann::json> ProbeClient::waitEvent(const std::string& name, Millis deadline) {
  // Takes the oldest event of that name out of the queue, so a second wait for "loaded" needs a
  // second event. Events with other names stay in their order.
  auto take = [&]() -> std::optional<nlohmann::json> {
    for (auto it = events_.begin(); it != events_.end(); ++it) {
      if (it->value("event", std::string()) == name) {
        auto e = std::move(*it);
        events_.erase(it);
        return e;
      }
    }
    return std::nullopt;
  };
  if (auto e = take()) return e;
  auto until = Clock::now() + deadline;
  std::string text;
  while (readLine(text, until)) {
    auto message = nlohmann::json::parse(text, nullptr, false);
    // A reply seen here belongs to a call that has already given up, so it can be dropped.
    if (!message.is_object() || !message.contains("event")) continue;
    events_.push_back(std::move(message));
    if (auto e = take()) return e;
  }
  return std::nullopt;
}

std::string vendrixBinary() {
  const char* path = std::getenv("VENDRIX_BINARY");
  // A variable that is set but empty counts as unset.
  return path && *path ? path : VENDRIX_BINARY_PATH;
}

VendrixProcess::VendrixProcess(const TestProfile& profile, const std::string& display,
                               Options options) {
  int fds[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0)
    throw std::runtime_error("no socket pair");
  // Never 3 itself: dup2 onto the same number would leave it closed-on-exec.
  int high = ::fcntl(fds[1], F_DUPFD_CLOEXEC, 10);
  ::close(fds[1]);
  fds[1] = high;
  static int serial = 0;
  // The counter gives each launch in this test program its own log, so two processes sharing a
  // profile do not mix their output.
  log_ = profile.root() / "out" / ("vendrix-" + std::to_string(++serial) + ".log");

  auto env = profile.environment();
  env.emplace_back("DISPLAY", display);
  env.emplace_back("GDK_BACKEND", "x11");
  env.emplace_back("NO_AT_BRIDGE", "1");
  env.emplace_back("VENDRIX_TESTING", "1");
  env.emplace_back("VENDRIX_TEST_PROBE_FD", "3");
  // GTK, fontconfig and WebKit keep allocations for the life of the process.
  env.emplace_back("ASAN_OPTIONS", "detect_leaks=0");
  // Added after the harness's own variables.
  for (auto& e : options.env)
    env.push_back(e);
  // Without WAYLAND_DISPLAY the child has no way to the developer's own Wayland session by that
  // name.
  auto environment = environmentWith(env, {"WAYLAND_DISPLAY"});
  auto envp = pointers(environment);

  std::vector<std::string> args = {vendrixBinary()};
  args.insert(args.end(), options.args.begin(), options.args.end());
  auto argv = pointers(args);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The copy made by dup2 is not closed on exec, unlike both original ends, so the child keeps the
  // socket as descriptor 3 alone.
  posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
  posix_spawn_file_actions_addopen(&actions, 1, log_.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
  // Must follow the line that opens the log as descriptor 1: the actions run in order, and errors
  // then share the log with normal output.
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  int rc = posix_spawn(&pid_, args[0].c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[1]);
  if (rc != 0) {
    ::close(fds[0]);
    // A constructor that throws gets no destructor call, so the socket is closed by hand first.
    throw std::runtime_error("could not start " + args[0] + ": " + std::strerror(rc));
  }
  probe_ = std::make_unique<ProbeClient>(fds[0]);
}

VendrixProcess::~VendrixProcess() {
  // A process already reaped must not be signalled, since the system may have given its number to
  // another one.
  if (!running()) return;
  ::kill(pid_, SIGTERM);
  if (!waitExit(20s)) {
    ::kill(pid_, SIGKILL);
    waitExit(10s);
  }
}

bool VendrixProcess::running() {
  if (status_) return false;
  int s = 0;
  pid_t r = ::waitpid(pid_, &s, WNOHANG);
  // The status can be collected from the system only once, so it is kept in status_, which
  // waitExit shares.
  if (r == pid_) status_ = WIFEXITED(s) ? WEXITSTATUS(s) : 128 + WTERMSIG(s);
  return !status_;
}

std::optional<int> VendrixProcess::waitExit(Millis deadline) {
  if (status_) return status_;
  if (auto s = waitChild(pid_, deadline)) status_ = s;
  return status_;
}

std::string VendrixProcess::output() const {
  std::ifstream in(log_);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

pid_t VendrixProcess::webProcess() const {
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator("/proc", ec)) {
    std::ifstream stat(entry.path() / "stat");
    std::string text;
    if (!stat || !std::getline(stat, text)) continue;
    // pid (comm) state ppid …
    auto open = text.find('(');
    // The name may itself contain parentheses, so its end is the last ')' in the line. The state
    // starts two characters later, after ") ".
    auto close = text.rfind(')');
    if (open == std::string::npos || close == std::string::npos) continue;
    std::string comm = text.substr(open + 1, close - open - 1);
    std::istringstream rest(text.substr(close + 2));
    std::string state;
    pid_t ppid = 0;
    rest >> state >> ppid;
    // Linux cuts a process name to 15 characters, so the 16 of "WebKitWebProcess" lose the last
    // one. Only a direct child of this process counts.
    if (ppid == pid_ && comm.rfind("WebKitWebProces", 0) == 0)
      return static_cast<pid_t>(std::stol(entry.path().filename().string()));
  }
  return 0;
}

std::optional<Screenshot> takeScreenshot(const std::string& display, const fs::path& png) {
  auto import = findProgram("import");
  if (!import) return std::nullopt;
  std::vector<std::string> args = {*import, "-window", "root", png.string()};
  auto argv = pointers(args);
  auto environment = environmentWith({{"DISPLAY", display}});
  auto envp = pointers(environment);
  pid_t pid = -1;
  if (posix_spawn(&pid, import->c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0)
    return std::nullopt;
  auto status = waitChild(pid, kDeadline);
  // import has to finish before its file is read.
  if (!status || *status != 0) return std::nullopt;
  GdkPixbuf* pixbuf = gdk_pixbuf_new_from_file(png.c_str(), nullptr);
  if (!pixbuf) return std::nullopt;
  Screenshot shot;
  shot.width = gdk_pixbuf_get_width(pixbuf);
  shot.height = gdk_pixbuf_get_height(pixbuf);
  const int channels = gdk_pixbuf_get_n_channels(pixbuf);
  const int stride = gdk_pixbuf_get_rowstride(pixbuf);
  const guchar* pixels = gdk_pixbuf_read_pixels(pixbuf);
  shot.rgb.reserve(static_cast<std::size_t>(shot.width) * shot.height * 3);
  for (int y = 0; y < shot.height; ++y) {
    for (int x = 0; x < shot.width; ++x) {
      // Rows may be padded, so a row starts at y times the stride, not y times width times
      // channels. Of four channels the alpha is left out.
      const guchar* p = pixels + static_cast<std::ptrdiff_t>(y) * stride + x * channels;
      shot.rgb.insert(shot.rgb.end(), {p[0], p[1], p[2]});
    }
  }
  g_object_unref(pixbuf);
  return shot;
}

std::vector<std::pair<double, double>> pdfPageSizes(const fs::path& pdf) {
  std::ifstream in(pdf, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  std::string bytes = text.str();
  static const std::regex box(
      R"(/MediaBox\s*\[\s*(-?[\d.]+)\s+(-?[\d.]+)\s+(-?[\d.]+)\s+(-?[\d.]+)\s*\])");
  std::vector<std::pair<double, double>> pages;
  for (auto it = std::sregex_iterator(bytes.begin(), bytes.end(), box);
       it != std::sregex_iterator(); ++it) {
    // The box is left, bottom, right, top: [0 0 595 842] gives 595 by 842. The search runs over
    // the raw bytes, so it finds boxes written as plain numbers, in file order; an unreadable file
    // gives an empty list.
    pages.emplace_back(std::stod((*it)[3]) - std::stod((*it)[1]),
                       std::stod((*it)[4]) - std::stod((*it)[2]));
  }
  return pages;
}

std::optional<std::string> programOutput(const std::vector<std::string>& args) {
  if (args.empty()) return std::nullopt;
  auto program = findProgram(args[0]);
  if (!program) return std::nullopt;
  int fds[2];
  // Closed on exec, so the child keeps only the copy that dup2 puts on its standard output.
  if (::pipe2(fds, O_CLOEXEC) != 0) return std::nullopt;
  std::vector<std::string> argvText = args;
  argvText[0] = *program;
  auto argv = pointers(argvText);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  int rc = posix_spawn(&pid, program->c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[1]);
  if (rc != 0) {
    ::close(fds[0]);
    return std::nullopt;
  }
  std::string out;
  char chunk[8192];
  ssize_t n;
  // Reads to end of file before waiting for the exit: a child with more output than the pipe holds
  // would otherwise block in write and never end. An interrupted read is repeated.
  while ((n = ::read(fds[0], chunk, sizeof chunk)) > 0 || (n < 0 && errno == EINTR)) {
    if (n > 0) out.append(chunk, static_cast<std::size_t>(n));
  }
  ::close(fds[0]);
  auto status = waitChild(pid, kDeadline);
  if (!status || *status != 0) return std::nullopt;
  return out;
}

std::optional<std::vector<PdfPage>> readPdf(const fs::path& pdf) {
  // "Page    1 size: 595.276 x 841.89 pts (A4)" for each page asked for.
  auto info = programOutput({"pdfinfo", "-f", "1", "-l", "1000", pdf.string()});
  if (!info) return std::nullopt;
  static const std::regex size(R"(Page\s+\d+\s+size:\s+([\d.]+)\s+x\s+([\d.]+)\s+pts)");
  std::vector<PdfPage> pages;
  for (auto it = std::sregex_iterator(info->begin(), info->end(), size);
       it != std::sregex_iterator(); ++it) {
    pages.push_back({std::stod((*it)[1]), std::stod((*it)[2]), ""});
  }
  for (std::size_t i = 0; i < pages.size(); ++i) {
    const std::string n = std::to_string(i + 1);
    // One run per page, numbered from 1, so that each text belongs to a known page. The last "-"
    // sends it to standard output.
    auto text = programOutput({"pdftotext", "-f", n, "-l", n, "-layout", pdf.string(), "-"});
    // One unreadable page discards the whole result, so a caller never gets pages with text
    // silently missing.
    if (!text) return std::nullopt;
    pages[i].text = *text;
  }
  return pages;
}

} // namespace vx::testing::desktop
