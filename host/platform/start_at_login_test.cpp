/*
 * Checks the login registration at two levels: the pure functions that build or parse text and
 * paths, and the XdgAutostart object working on real files. The file tests each get a fresh
 * temporary directory that is deleted afterwards, so they never touch the user's own autostart
 * entries. Tables of cases cover escaping and the switched-off forms. The last test changes
 * process-wide environment variables and puts them back at its end.
 */
#include "host/platform/start_at_login.h"

#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <sstream>
#include <stdlib.h>

namespace vx::platform {
namespace {

namespace fs = std::filesystem;

// Owns a uniquely named directory for the length of one test; the destructor removes it with
// whatever the test left inside.
class TempDir {
public:
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "vendrix-autostart-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so it needs a writable buffer; path copies the
    // result before pattern goes away.
    path = ::mkdtemp(pattern.data());
  }
  ~TempDir() { fs::remove_all(path); }
  fs::path path;
};

std::string read(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(StartAtLogin, TheAutostartEntryStartsTheExecutableMinimized) {
  TempDir dir;
  // The autostart subdirectory does not exist yet, so this also covers a query without it and its
  // creation by enable().
  XdgAutostart autostart(dir.path / "autostart", "ke.co.vendrix.desktop", "Vendrix",
                         "/opt/Vendrix/vendrix");
  // Comparing with false needs an optional that holds false; an empty one, meaning a failed query,
  // would not be equal.
  EXPECT_EQ(autostart.query(), false);
  ASSERT_TRUE(autostart.enable());
  // The id already ends in .desktop and the suffix is still added, hence the doubled ending.
  EXPECT_EQ(autostart.entryPath(), dir.path / "autostart" / "ke.co.vendrix.desktop.desktop");
  EXPECT_EQ(read(autostart.entryPath()), "[Desktop Entry]\n"
                                         "Type=Application\n"
                                         "Name=Vendrix\n"
                                         "Exec=\"/opt/Vendrix/vendrix\" --minimized\n"
                                         "Terminal=false\n"
                                         "NoDisplay=true\n"
                                         "X-GNOME-Autostart-enabled=true\n");
  EXPECT_EQ(autostart.query(), true);
  ASSERT_TRUE(autostart.disable());
  EXPECT_EQ(autostart.query(), false);
  EXPECT_TRUE(autostart.disable()); // nothing to remove is still "off"
}

// The expected lines are raw strings, so the backslashes appear exactly as in the file: two before
// a $ or a quote, four for one backslash in the path.
TEST(StartAtLogin, ExecQuotesThePathOfTheExecutable) {
  struct Case {
    std::string path, exec;
  } cases[] = {
      {"/opt/My Shop/vendrix", R"(Exec="/opt/My Shop/vendrix" --minimized)"},
      {"/opt/100%/vendrix", R"(Exec="/opt/100%%/vendrix" --minimized)"},
      {"/opt/$HOME/vendrix", R"(Exec="/opt/\\$HOME/vendrix" --minimized)"},
      {"/opt/a\"b/vendrix", R"(Exec="/opt/a\\"b/vendrix" --minimized)"},
      {"/opt/a\\b/vendrix", R"(Exec="/opt/a\\\\b/vendrix" --minimized)"},
  };
  for (const auto& c : cases) {
    std::string entry = xdgAutostartEntry("Vendrix", c.path);
    // The added newline makes the match run to the end of the line, so nothing may follow
    // --minimized.
    EXPECT_NE(entry.find(c.exec + "\n"), std::string::npos) << entry;
  }
  // A path that cannot be written in an entry is refused rather than written wrong.
  TempDir dir;
  XdgAutostart broken(dir.path, "ke.co.vendrix.desktop", "Vendrix", "/opt/a\nb/vendrix");
  EXPECT_FALSE(broken.enable());
  // The refusal must come before anything is written, so the query still finds no entry.
  EXPECT_EQ(broken.query(), false);
}

TEST(StartAtLogin, AnEntrySwitchedOffInTheDesktopCountsAsOff) {
  struct Case {
    std::string text;
    bool enabled;
  } cases[] = {
      {"[Desktop Entry]\nExec=vendrix --minimized\n", true},
      {"[Desktop Entry]\nHidden=true\n", false},
      {"[Desktop Entry]\nX-GNOME-Autostart-enabled=false\n", false},
      {"[Desktop Entry]\nHidden=false\n", true},
      {"[Desktop Action x]\nHidden=true\n[Desktop Entry]\nExec=vendrix\n", true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(xdgAutostartEntryEnabled(c.text), c.enabled) << c.text;
}

TEST(StartAtLogin, AnEntryThatCannotBeReadIsAFailedQuery) {
  TempDir dir;
  XdgAutostart autostart(dir.path, "ke.co.vendrix.desktop", "Vendrix", "/opt/vendrix");
  // A directory in the entry's place exists but is not a regular file, so the query has no answer.
  // enable() gets as far as the rename, which cannot put a file over a directory.
  fs::create_directories(autostart.entryPath()); // not a file
  fs::create_directories(autostart.entryPath() / "inside");
  EXPECT_EQ(autostart.query(), std::nullopt);
  EXPECT_FALSE(autostart.enable());
}

TEST(StartAtLogin, TheLaunchAgentPropertyList) {
  // The & in the path must come out as &amp; or the property list would not be valid XML.
  EXPECT_EQ(launchAgentPlist("ke.co.vendrix.desktop",
                             "/Applications/Vendrix & Co.app/Contents/MacOS/Vendrix"),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
            "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
            "<plist version=\"1.0\">\n"
            "<dict>\n"
            "  <key>Label</key>\n"
            "  <string>ke.co.vendrix.desktop</string>\n"
            "  <key>ProgramArguments</key>\n"
            "  <array>\n"
            "    <string>/Applications/Vendrix &amp; Co.app/Contents/MacOS/Vendrix</string>\n"
            "    <string>--minimized</string>\n"
            "  </array>\n"
            "  <key>RunAtLoad</key>\n"
            "  <true/>\n"
            "</dict>\n"
            "</plist>\n");
  EXPECT_EQ(launchAgentPath("/Users/amina", "ke.co.vendrix.desktop"),
            fs::path("/Users/amina/Library/LaunchAgents/ke.co.vendrix.desktop.plist"));
}

TEST(StartAtLogin, TheAutostartDirectoryFollowsXdgConfigHome) {
  struct Saved {
    const char* name;
    std::optional<std::string> value;
  } saved[] = {{"XDG_CONFIG_HOME", {}}, {"HOME", {}}};
  // The values are copied into strings because the pointer from getenv may not survive the setenv
  // calls below.
  for (auto& s : saved)
    if (const char* v = std::getenv(s.name)) s.value = v;
  ::setenv("XDG_CONFIG_HOME", "/tmp/vendrix-config", 1);
  // A failed EXPECT lets the test go on to the restoring loop; an ASSERT would return before it.
  EXPECT_EQ(xdgAutostartDirectory(), fs::path("/tmp/vendrix-config/autostart"));
  ::setenv("XDG_CONFIG_HOME", "relative", 1); // a relative one is to be ignored
  ::setenv("HOME", "/home/amina", 1);
  EXPECT_EQ(xdgAutostartDirectory(), fs::path("/home/amina/.config/autostart"));
  // A variable that was unset before is unset again, not left as an empty string.
  for (const auto& s : saved) {
    if (s.value)
      ::setenv(s.name, s.value->c_str(), 1);
    else
      ::unsetenv(s.name);
  }
}

} // namespace
} // namespace vx::platform
