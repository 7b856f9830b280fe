#pragma once

#include <chrono>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

// What the desktop tests run the real `vendrix` window with: a private X server, a profile of
// its own, and the test probe (host/platform/test_probe.h) to ask the page and the interface.
namespace vx::testing::desktop {

using namespace std::chrono_literals;
using Millis = std::chrono::milliseconds;

// Generous: a sanitizer build on two cores starts WebKit slowly.
inline constexpr Millis kDeadline = 45s;

// Checks pred until it holds or the deadline passes; the checks are spaced a few milliseconds
// apart, and the answer is whether it held.
bool waitUntil(const std::function<bool()>& pred, Millis deadline = kDeadline);

// Xvfb on a display number it chooses itself (-displayfd), for one test.
class XServer {
public:
  // Null, with the reason, when Xvfb is not installed or does not start. `screen` is Xvfb's
  // WIDTHxHEIGHTxDEPTH.
  static std::unique_ptr<XServer> start(std::string& whyNot,
                                        const std::string& screen = "1280x800x24");
  ~XServer();
  const std::string& display() const { return display_; }

private:
  XServer(pid_t pid, std::string display) : pid_(pid), display_(std::move(display)) {}
  pid_t pid_;
  std::string display_;
};

// A home, configuration and data directory of its own, removed afterwards.
class TestProfile {
public:
  TestProfile();
  ~TestProfile();
  const std::filesystem::path& root() const { return root_; }
  std::filesystem::path autostartEntry() const;
  std::vector<std::pair<std::string, std::string>> environment() const;

private:
  std::filesystem::path root_;
};

// The probe's other end: requests with replies, and the events that came meanwhile.
class ProbeClient {
public:
  explicit ProbeClient(int fd) : fd_(fd) {}
  ~ProbeClient();
  ProbeClient(const ProbeClient&) = delete;
  ProbeClient& operator=(const ProbeClient&) = delete;

  // The reply to {"cmd": command, ...fields}, or nothing when none came in time.
  std::optional<nlohmann::json> call(const std::string& command, nlohmann::json fields = {},
                                     Millis deadline = kDeadline);
  // Runs a function body in the page (awaited) and answers its value, or nothing.
  std::optional<nlohmann::json> eval(const std::string& body, Millis deadline = kDeadline);
  // Waits for an event of that name that has not been taken yet.
  std::optional<nlohmann::json> waitEvent(const std::string& name, Millis deadline = kDeadline);

private:
  bool readLine(std::string& line, std::chrono::steady_clock::time_point until);

  int fd_;
  int nextId_ = 1;
  std::string buffer_;
  std::deque<nlohmann::json> events_;
};

// One `vendrix` process with the probe, its output captured.
class VendrixProcess {
public:
  struct Options {
    std::vector<std::string> args;
    std::vector<std::pair<std::string, std::string>> env;
  };

  VendrixProcess(const TestProfile& profile, const std::string& display, Options options);
  ~VendrixProcess();
  VendrixProcess(const VendrixProcess&) = delete;
  VendrixProcess& operator=(const VendrixProcess&) = delete;

  pid_t pid() const { return pid_; }
  bool running();
  // The exit status once it ended within the deadline.
  std::optional<int> waitExit(Millis deadline = kDeadline);
  ProbeClient& probe() { return *probe_; }
  // What the process wrote (for failure messages).
  std::string output() const;

  // The page's web process (a child named WebKitWebProcess), or 0.
  pid_t webProcess() const;

private:
  pid_t pid_ = -1;
  std::optional<int> status_;
  std::filesystem::path log_;
  std::unique_ptr<ProbeClient> probe_;
};

// Where the vendrix executable is: $VENDRIX_BINARY, else the one this build made.
std::string vendrixBinary();

// A screenshot of the whole X screen (ImageMagick's import) as RGB rows.
struct Screenshot {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> rgb;
  unsigned char at(int x, int y, int channel) const {
    return rgb[(static_cast<std::size_t>(y) * width + x) * 3 + channel];
  }
};
std::optional<Screenshot> takeScreenshot(const std::string& display,
                                         const std::filesystem::path& png);

// A PDF's pages as (width, height) in points, read from their MediaBox entries.
std::vector<std::pair<double, double>> pdfPageSizes(const std::filesystem::path& pdf);

// What a program (found on PATH) wrote on standard output, when it ran and ended with 0.
std::optional<std::string> programOutput(const std::vector<std::string>& args);

// A PDF as poppler's tools read it: each page's size in points and its text. Nothing when
// pdfinfo or pdftotext is missing or refuses the file.
struct PdfPage {
  double width = 0;
  double height = 0;
  std::string text;
};
std::optional<std::vector<PdfPage>> readPdf(const std::filesystem::path& pdf);

} // namespace vx::testing::desktop
