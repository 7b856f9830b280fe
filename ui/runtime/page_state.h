#pragma once

#include "ui/runtime/store.h"

#include <cstdint>

namespace vx::ui {

// What the page reported about itself.
struct PageState {
  int width = 1280;
  int height = 800;
  bool front = true; // the window is in front (focused and visible)
  bool fontsReady = false;
  bool connected = false;           // a page has said hello
  std::uint64_t pointerPresses = 0; // counts any pointer press (kiosk idle reset)
  std::uint64_t loads = 0;          // counts page (re)loads

  bool operator==(const PageState&) const = default;
};

class PageStore : public Store<PageState> {};

} // namespace vx::ui
