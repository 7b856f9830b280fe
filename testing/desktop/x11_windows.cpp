/*
 * Looks at and closes another process's windows over a separate X connection. Callers usually get
 * a window id from `mainWindowOf` and pass it to the other methods, which ask the server anew each
 * time. A window may vanish between calls, so X errors are swallowed and show up as a zero, false
 * or empty result.
 */
#include "testing/desktop/x11_windows.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <vector>

namespace vx::testing::desktop {

namespace {
// A window that went away between listing and asking is not an error here.
int ignoreErrors(Display*, XErrorEvent*) {
  // Xlib's default handler would exit the whole test process on such an error.
  return 0;
}

std::vector<unsigned char> property(Display* d, Window w, Atom name, Atom type, int& format,
                                    unsigned long& items) {
  Atom actualType;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  items = 0;
  format = 0;
  if (XGetWindowProperty(d, w, name, 0, 1 << 22, False, type, &actualType, &format, &items, &after,
                         &data) != Success ||
      !data) {
    return {};
  }
  // Xlib hands back format 32 items as C longs, whatever their size: where long is 8 bytes, one
  // process id takes 8 bytes here, not 4.
  std::size_t unit = format == 32 ? sizeof(long) : static_cast<std::size_t>(format / 8);
  std::vector<unsigned char> out(data, data + items * unit);
  XFree(data);
  return out;
}
} // namespace

X11Windows::X11Windows(const std::string& display) {
  // The handler is process-wide, not tied to this display.
  XSetErrorHandler(ignoreErrors);
  display_ = XOpenDisplay(display.c_str());
}

X11Windows::~X11Windows() {
  if (display_) XCloseDisplay(display_);
}

unsigned long X11Windows::atom(const char* name) {
  return XInternAtom(display_, name, False);
}

unsigned long X11Windows::mainWindowOf(pid_t pid) {
  if (!display_) return 0;
  XSync(display_, False);
  Window root = DefaultRootWindow(display_), parent = 0, *children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(display_, root, &root, &parent, &children, &count)) return 0;
  Window found = 0;
  // Takes the first match among the root's direct children, mapped or not, so a window hidden in
  // the tray is still found.
  for (unsigned int i = 0; i < count && !found; ++i) {
    int format = 0;
    unsigned long items = 0;
    auto pidData = property(display_, children[i], atom("_NET_WM_PID"), XA_CARDINAL, format, items);
    // Also skips windows without the property, and guards the read of one long below.
    if (items != 1 || format != 32) continue;
    if (static_cast<pid_t>(*reinterpret_cast<long*>(pidData.data())) != pid) continue;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display_, children[i], &attributes)) continue;
    // The size test passes over the process's smaller windows: 399 × 600 does not count.
    if (attributes.c_class == InputOutput && attributes.width >= 400 && attributes.height >= 600)
      found = children[i];
  }
  if (children) XFree(children);
  return found;
}

std::optional<std::pair<std::string, std::string>> X11Windows::windowClass(unsigned long window) {
  XClassHint hint{};
  if (!XGetClassHint(display_, window, &hint)) return std::nullopt;
  std::pair<std::string, std::string> names(hint.res_name ? hint.res_name : "",
                                            hint.res_class ? hint.res_class : "");
  if (hint.res_name) XFree(hint.res_name);
  if (hint.res_class) XFree(hint.res_class);
  return names;
}

bool X11Windows::viewable(unsigned long window) {
  XSync(display_, False);
  XWindowAttributes attributes;
  // False for an unmapped window and for one that no longer exists.
  return XGetWindowAttributes(display_, window, &attributes) && attributes.map_state == IsViewable;
}

bool X11Windows::size(unsigned long window, int& width, int& height) {
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display_, window, &attributes)) return false;
  width = attributes.width;
  height = attributes.height;
  return true;
}

std::optional<std::string> X11Windows::title(unsigned long window) {
  int format = 0;
  unsigned long items = 0;
  Atom utf8 = atom("UTF8_STRING");
  Atom netName = atom("_NET_WM_NAME");
  Atom actualType;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  // The length counts 32-bit units, so up to 16384 bytes of title are read.
  if (XGetWindowProperty(display_, window, netName, 0, 4096, False, utf8, &actualType, &format,
                         &items, &after, &data) != Success ||
      actualType == None) {
    if (data) XFree(data);
    return std::nullopt;
  }
  std::string text(data ? reinterpret_cast<char*>(data) : "", items);
  if (data) XFree(data);
  return text;
}

int X11Windows::iconCount(unsigned long window, int size, bool& hasSize) {
  hasSize = false;
  int format = 0;
  unsigned long items = 0;
  auto data = property(display_, window, atom("_NET_WM_ICON"), XA_CARDINAL, format, items);
  const long* values = reinterpret_cast<const long*>(data.data());
  int count = 0;
  // Each image is a width, a height and then width × height pixels, one long apiece. With 16 × 16
  // and 32 × 32 images, `i` goes 0, 258, 1284 and the count is 2.
  for (unsigned long i = 0; i + 2 <= items;) {
    long w = values[i], h = values[i + 1];
    // A size that is not positive would derail the step to the next image, so the walk stops.
    if (w <= 0 || h <= 0) break;
    ++count;
    if (w == size && h == size) hasSize = true;
    i += 2 + static_cast<unsigned long>(w * h);
  }
  return count;
}

bool X11Windows::requestClose(unsigned long window) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = atom("WM_PROTOCOLS");
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(atom("WM_DELETE_WINDOW"));
  event.xclient.data.l[1] = CurrentTime;
  // With an empty event mask the event goes to the client that created the window. True means only
  // that it was sent; whether the window closes is for the caller to poll with `viewable`.
  bool sent = XSendEvent(display_, window, False, NoEventMask, &event);
  XFlush(display_);
  return sent;
}

} // namespace vx::testing::desktop
