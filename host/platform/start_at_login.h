#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace vx::platform {

// The per-user registration that starts the application at login with `--minimized`.
class StartAtLogin {
public:
  virtual ~StartAtLogin() = default;
  // Enabled or not; nothing when the registration could not be read.
  virtual std::optional<bool> query() = 0;
  virtual bool enable() = 0;
  virtual bool disable() = 0;
};

// Linux: an XDG autostart entry, <autostart dir>/<application id>.desktop.
class XdgAutostart final : public StartAtLogin {
public:
  XdgAutostart(std::filesystem::path directory, std::string applicationId,
               std::string applicationName, std::filesystem::path executable);

  std::optional<bool> query() override;
  bool enable() override;
  bool disable() override;

  const std::filesystem::path& entryPath() const { return entry_; }

private:
  std::filesystem::path directory_;
  std::filesystem::path entry_;
  std::string name_;
  std::filesystem::path executable_;
};

// $XDG_CONFIG_HOME/autostart, else ~/.config/autostart.
std::filesystem::path xdgAutostartDirectory();

// The autostart entry's text: the executable with the single argument --minimized.
std::string xdgAutostartEntry(std::string_view applicationName,
                              const std::filesystem::path& executable);

// Whether an autostart entry's text asks to be started (not Hidden, not switched off).
bool xdgAutostartEntryEnabled(std::string_view text);

// macOS: the launch agent property list (~/Library/LaunchAgents/<label>.plist) that starts the
// executable with the single argument --minimized at login.
std::string launchAgentPlist(std::string_view label, const std::filesystem::path& executable);
std::filesystem::path launchAgentPath(const std::filesystem::path& home, std::string_view label);

// This process's executable (/proc/self/exe), or empty.
std::filesystem::path currentExecutable();

} // namespace vx::platform
