/*
 * Turns starting at login on and off by writing, reading and removing a desktop entry file, and
 * builds the text and path of the macOS launch agent that does the same job. Enabling checks the
 * executable path, builds the entry with its two layers of escaping, then writes it under a
 * temporary name and renames it. A query parses the file afresh, so the file holds the on/off
 * state and a change made by the desktop is seen.
 */
#include "host/platform/start_at_login.h"

#include "ui/runtime/html.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>
#include <unistd.h>

namespace vx::platform {

namespace fs = std::filesystem;

namespace {

// The cast matters where plain char is signed: a UTF-8 byte such as 0xC3 would be negative there
// and count as below 0x20.
bool hasControlCharacter(std::string_view text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return true;
  return false;
}

// One argument of an Exec key: always quoted (which is always allowed), with the characters
// that stay special inside quotes escaped; then the key's own string escaping and field codes.
std::string execArgument(std::string_view arg) {
  // The order of the two passes matters. A $ first becomes \$, and the second pass doubles that
  // backslash to give \\$; a backslash in the path ends up as four. With the passes swapped, the $
  // would keep a single backslash.
  std::string quoted = "\"";
  for (char c : arg) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    quoted += c;
  }
  quoted += '"';
  std::string out;
  for (char c : quoted) {
    if (c == '\\')
      out += "\\\\";
    else if (c == '%')
      out += "%%";
    else
      out += c;
  }
  return out;
}

std::string trimmed(std::string_view s) {
  auto begin = s.find_first_not_of(" \t\r");
  if (begin == std::string_view::npos) return {};
  auto end = s.find_last_not_of(" \t\r");
  return std::string(s.substr(begin, end - begin + 1));
}

// Written next to the target and renamed over it, so a crash never leaves half an entry.
bool writeWhole(const fs::path& path, const std::string& text) {
  fs::path temporary = path;
  temporary += ".new";
  {
    // The enclosing block closes the stream before the rename.
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out << text;
    // Pushes buffered text out now, so that a failed write shows in the check below and not
    // unnoticed in the destructor.
    out.flush();
    if (!out) {
      std::error_code ignored;
      fs::remove(temporary, ignored);
      return false;
    }
  }
  std::error_code ec;
  fs::rename(temporary, path, ec);
  if (ec) {
    fs::remove(temporary, ec);
    return false;
  }
  return true;
}

} // namespace

std::string xdgAutostartEntry(std::string_view applicationName, const fs::path& executable) {
  std::string text = "[Desktop Entry]\n"
                     "Type=Application\n";
  text += "Name=" + std::string(applicationName) + "\n";
  text += "Exec=" + execArgument(executable.string()) + " --minimized\n";
  text += "Terminal=false\n"
          "NoDisplay=true\n"
          "X-GNOME-Autostart-enabled=true\n";
  return text;
}

// Both keys are opt-outs: the entry counts as enabled until one of them turns it off, and a later
// line cannot turn it on again. Values must match exactly.
bool xdgAutostartEntryEnabled(std::string_view text) {
  std::istringstream lines{std::string(text)};
  std::string line;
  bool inMainGroup = false;
  bool enabled = true;
  while (std::getline(lines, line)) {
    std::string t = trimmed(line);
    if (t.empty() || t[0] == '#') continue;
    if (t[0] == '[') {
      inMainGroup = t == "[Desktop Entry]";
      continue;
    }
    if (!inMainGroup) continue;
    auto eq = t.find('=');
    if (eq == std::string::npos) continue;
    std::string key = trimmed(t.substr(0, eq));
    std::string value = trimmed(t.substr(eq + 1));
    if (key == "Hidden" && value == "true") enabled = false;
    if (key == "X-GNOME-Autostart-enabled" && value == "false") enabled = false;
  }
  return enabled;
}

std::string launchAgentPlist(std::string_view label, const fs::path& executable) {
  std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                     "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                     "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                     "<plist version=\"1.0\">\n"
                     "<dict>\n";
  text += "  <key>Label</key>\n  <string>" + html::escape(label) + "</string>\n";
  text += "  <key>ProgramArguments</key>\n  <array>\n";
  // An array element is one whole argument, so a path with spaces needs XML escaping but no
  // quotes.
  text += "    <string>" + html::escape(executable.string()) + "</string>\n";
  text += "    <string>--minimized</string>\n  </array>\n";
  text += "  <key>RunAtLoad</key>\n  <true/>\n";
  text += "</dict>\n</plist>\n";
  return text;
}

fs::path launchAgentPath(const fs::path& home, std::string_view label) {
  return home / "Library" / "LaunchAgents" / (std::string(label) + ".plist");
}

fs::path xdgAutostartDirectory() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  // An unset, empty or relative value falls through to HOME.
  if (config && *config && fs::path(config).is_absolute()) return fs::path(config) / "autostart";
  const char* home = std::getenv("HOME");
  return fs::path(home && *home ? home : "/") / ".config" / "autostart";
}

fs::path currentExecutable() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::path() : exe;
}

// entry_ is built from directory_ because the parameter has already been moved from; this relies
// on directory_ being declared before entry_.
XdgAutostart::XdgAutostart(fs::path directory, std::string applicationId,
                           std::string applicationName, fs::path executable)
    : directory_(std::move(directory)), entry_(directory_ / (applicationId + ".desktop")),
      name_(std::move(applicationName)), executable_(std::move(executable)) {
}

std::optional<bool> XdgAutostart::query() {
  std::error_code ec;
  auto status = fs::status(entry_, ec);
  // Tested before ec, which may also be set for a missing file: no entry means off, not a failed
  // query.
  if (status.type() == fs::file_type::not_found) return false;
  if (ec || status.type() != fs::file_type::regular) return std::nullopt;
  std::ifstream in(entry_, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return xdgAutostartEntryEnabled(text.str());
}

bool XdgAutostart::enable() {
  // currentExecutable() gives an empty path on failure, and a newline in the path would split the
  // Exec line.
  if (executable_.empty() || hasControlCharacter(executable_.string())) return false;
  std::error_code ec;
  fs::create_directories(directory_, ec);
  if (ec) return false;
  return writeWhole(entry_, xdgAutostartEntry(name_, executable_));
}

bool XdgAutostart::disable() {
  std::error_code ec;
  // Removing a missing file sets no error, so disabling twice succeeds.
  fs::remove(entry_, ec);
  return !ec;
}

} // namespace vx::platform
