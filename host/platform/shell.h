#pragma once

#include "host/platform/asset_response.h"
#include "host/platform/start_at_login.h"
#include "host/platform/test_probe.h"
#include "host/platform/tray_menu.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vx::platform {

// The main window as the configuration describes it; the window is created shown.
struct WindowConfig {
  std::string label = "main";
  std::string url; // what the web view loads first (the application scheme, or the dev server)
  int width = 1280;
  int height = 800;
  int minWidth = 400;
  int minHeight = 600;
  std::string title;
};

// Everything the shell needs to start, built before it runs.
struct ShellConfig {
  std::string applicationId;           // reverse-DNS; one running instance per id and user session
  std::string applicationName;         // also the window's class (WM_CLASS), which taskbars show
  std::string programName = "vendrix"; // the window's instance name (WM_CLASS)
  WindowConfig window;
  // The page's files, served under the application scheme.
  std::function<AssetResponse(std::string_view method, std::string_view path)> assets;
  // Where the web view may load the page from besides the application scheme (the development
  // server's origin), or empty.
  std::string extraOrigin;
  bool developerTools = false;
  bool mockCaptureDevices = false; // WebKit's fake camera and microphone (tests)
};

enum class WindowEvent { CloseRequested };

struct TrayIconEvent {
  enum class Type { Click, DoubleClick, Enter, Move, Leave };
  enum class Button { Primary, Secondary, Middle };
  enum class State { Pressed, Released };
  Type type = Type::Click;
  Button button = Button::Primary;
  State state = State::Released;
};

struct TrayConfig {
  std::string id; // "main-tray"
  std::string tooltip;
  std::vector<TrayMenuEntry> menu;
  bool menuOnLeftClick = false;
};

enum class SaveOutcome { Saved, Cancelled, Failed };

// What the main window's web view talks to (the desktop view). Called on the shell's thread.
class PageClient {
public:
  virtual ~PageClient() = default;
  // A message the page posted. False refuses it: the page's call is rejected, nothing is done.
  virtual bool pageMessage(std::string text) = 0;
  // The main window came to the front (true) or went to the back.
  virtual void windowFront(bool front) = 0;
};

// The desktop platform: the process's event loop, the windows and their web view, the tray and
// its menu, notifications, start at login, the application scheme and the page's message
// bridge. Everything runs on the thread that called run() unless a member says otherwise. A
// port to another platform is another implementation of this class.
class Shell {
public:
  struct Handlers {
    // Once, after the configured windows exist and before the event loop runs. Returns an
    // error text to end the start-up, or an empty string.
    std::function<std::string()> setup;
    std::function<void(const std::string& label, WindowEvent event)> windowEvent;
    std::function<void(const std::string& itemId)> trayMenu;
    std::function<void(const TrayIconEvent& event)> trayIcon;
    // The primary instance, before its windows exist (take the profile and start the interface
    // here). Returns an error text to end the start-up before any window is made, or an empty
    // string.
    std::function<std::string()> primaryStarting;
    // Another launch handed over to this running instance.
    std::function<void()> launchedAgain;
  };

  virtual ~Shell() = default;

  // Runs the event loop; returns the exit code. A launch that finds another instance running
  // hands over to it (which shows its window, unless `quietHandOver`) and returns 0 at once,
  // without calling any handler. A start-up failure is reported on stderr and returns non-zero.
  virtual int run(const ShellConfig& config, Handlers handlers, bool quietHandOver) = 0;
  // Ends the event loop with that code (any thread).
  virtual void quit(int code) = 0;
  // Runs fn on the shell's thread, in order (any thread). Dropped once the loop has ended.
  virtual void post(std::function<void()> fn) = 0;

  // Windows, by label. Each request answers whether it could be made.
  virtual bool hasWindow(std::string_view label) = 0;
  virtual bool showWindow(std::string_view label) = 0;
  virtual bool unminimizeWindow(std::string_view label) = 0;
  virtual bool focusWindow(std::string_view label) = 0;
  virtual bool hideWindow(std::string_view label) = 0;
  virtual bool minimizeWindow(std::string_view label) = 0;

  // The tray. Failing to build it (an item, the menu, the icon) is an error text; a desktop
  // that shows no tray is not an error but makes trayAvailable() false.
  virtual std::string createTray(const TrayConfig& config) = 0;
  virtual bool trayAvailable() = 0;
  virtual bool setTrayItemChecked(std::string_view itemId, bool checked) = 0;

  virtual StartAtLogin& startAtLogin() = 0;

  // The page bridge of the main window's web view. The client may be set from any thread.
  virtual void setPageClient(std::shared_ptr<PageClient> client) = 0;
  // Hands one message to the page (any thread; in order).
  virtual void postToPage(std::string message) = 0;
  // The camera is granted to the page only while allowed (the interface has the scanner
  // open); withdrawing it ends the page's capture. Reset when the page's process restarts.
  virtual void setCameraAllowed(bool allowed) = 0;

  // What the host does for the page.
  virtual bool notificationsAvailable() = 0;
  virtual bool showNotification(const std::string& title, const std::string& body) = 0;
  virtual bool openExternal(const std::string& url) = 0;
  virtual bool copyText(const std::string& text) = 0;
  virtual void saveFile(std::string suggestedName, std::string mime, std::string bytes,
                        std::function<void(SaveOutcome)> done) = 0;
  virtual void printDocument(std::string html, std::string paper,
                             std::function<void(bool printed)> done) = 0;

  // The desktop tests' channel, when this run was started with one; otherwise null.
  virtual TestProbe* testProbe() { return nullptr; }
};

} // namespace vx::platform
