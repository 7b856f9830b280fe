#pragma once

#include "ui/runtime/html.h"

#include <cstddef>
#include <functional>
#include <map>
#include <string>

namespace vx::ui {

// Scroll positions of the windowed lists on screen, by list key.
struct WindowedListPositions {
  struct Position {
    double top = 0;
    double height = 0;
  };
  std::map<std::string, Position> byKey;
};

struct WindowedListOptions {
  std::string key; // stable across renders: keeps the list's scroll position
  std::size_t count = 0;
  int rowHeight = 48;              // pixels; every row has this height
  int initialHeight = 800;         // assumed viewport height until the page reports one
  int overscan = 8;                // rows rendered beyond each edge
  std::string className;           // extra classes of the scroll container
  std::function<void()> onNearEnd; // the person scrolled close to the end (load more)
};

// A scrolling list that renders only the rows in view (plus a few), so a 50,000-row list is a
// few dozen DOM rows. The page reports scrolling; the runtime renders the new window.
html::Node windowedList(const WindowedListOptions& options,
                        const std::function<html::Node(std::size_t index)>& renderRow);

// The rows [first, last) that windowedList renders for a position.
std::pair<std::size_t, std::size_t> windowedRange(const WindowedListOptions& options, double top,
                                                  double height);

} // namespace vx::ui
