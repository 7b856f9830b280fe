#pragma once

#include <optional>
#include <string>
#include <sys/types.h>
#include <utility>

typedef struct _XDisplay Display;

namespace vx::testing::desktop {

// The X server's view of a client's windows: what a person would see, and the close request a
// window manager sends.
class X11Windows {
public:
  explicit X11Windows(const std::string& display);
  ~X11Windows();
  X11Windows(const X11Windows&) = delete;
  X11Windows& operator=(const X11Windows&) = delete;

  bool connected() const { return display_ != nullptr; }

  // The top-level window of that process at least 400 × 600 (the main window), or 0.
  unsigned long mainWindowOf(pid_t pid);
  bool viewable(unsigned long window);
  bool size(unsigned long window, int& width, int& height);
  // _NET_WM_NAME (UTF-8), or nothing when the window has none.
  std::optional<std::string> title(unsigned long window);
  // WM_CLASS: the instance name and the class, or nothing when the window has none.
  std::optional<std::pair<std::string, std::string>> windowClass(unsigned long window);
  // How many images the window's _NET_WM_ICON holds, and whether one is size × size.
  int iconCount(unsigned long window, int size, bool& hasSize);
  // WM_DELETE_WINDOW, as the window manager sends when the person closes the window.
  bool requestClose(unsigned long window);

private:
  unsigned long atom(const char* name);
  Display* display_ = nullptr;
};

} // namespace vx::testing::desktop
