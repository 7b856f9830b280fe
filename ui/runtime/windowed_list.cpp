/*
 * Renders only the slice of a fixed-row-height list that its scroll position calls for.
 * windowedList looks up the stored position by list key, windowedRange turns it into row indexes,
 * and the scroll handler writes the new offset and height to the same entry and asks for another
 * render. A spacer as tall as the whole list keeps the scrollbar true while the rendered rows sit
 * at their offset inside it.
 */
#include "ui/runtime/windowed_list.h"

#include "ui/runtime/context.h"
#include "ui/runtime/invalidate.h"

#include <algorithm>
#include <cmath>

namespace vx::ui {

using namespace html;

std::pair<std::size_t, std::size_t> windowedRange(const WindowedListOptions& o, double top,
                                                  double height) {
  if (o.count == 0 || o.rowHeight <= 0) return {0, 0};
  if (height <= 0) height = o.initialHeight;
  // An offset past the end (kept from a longer list, or from before a resize) is where the
  // browser clamps it: the last screenful.
  top = std::min(top, static_cast<double>(o.count) * o.rowHeight - height);
  // With count 1000, rowHeight 48, top 480, height 800 and overscan 8, rows [10, 27) are in view
  // and [2, 35) is returned. The max with 0 covers a list shorter than the viewport, where the
  // clamp above goes negative.
  auto firstVisible = static_cast<long>(std::floor(std::max(0.0, top) / o.rowHeight));
  auto lastVisible = static_cast<long>(std::ceil((std::max(0.0, top) + height) / o.rowHeight));
  long first = std::max(0L, firstVisible - o.overscan);
  long last = std::min(static_cast<long>(o.count), lastVisible + o.overscan);
  if (first > last) first = last;
  return {static_cast<std::size_t>(first), static_cast<std::size_t>(last)};
}

Node windowedList(const WindowedListOptions& o, const std::function<Node(std::size_t)>& renderRow) {
  auto& positions = use<WindowedListPositions>();
  auto& position = positions.byKey[o.key];
  auto [first, last] = windowedRange(o, position.top, position.height);

  Node rows = div(cls("vlist-window"), style("position:absolute;left:0;right:0;top:" +
                                             std::to_string(first * o.rowHeight) + "px"));
  for (std::size_t i = first; i < last; ++i) {
    rows.append(div(cls("vlist-row"), attr("data-index", std::to_string(i)),
                    style("height:" + std::to_string(o.rowHeight) + "px"), renderRow(i)));
  }
  // The scroll handler runs after this call, when `o` may be gone, so it captures a copy of the
  // key and looks the entry up again.
  std::string key = o.key;
  Node list =
      div(cls(o.className.empty() ? "vlist" : "vlist " + o.className), attr("data-vlist", key),
          // The offset these rows are for: the page reports the real one when it differs.
          attr("data-vlist-top", std::to_string(std::lround(position.top))),
          onScroll([key](const Event& e) {
            auto& p = use<WindowedListPositions>().byKey[key];
            p.top = e.top;
            p.height = e.height;
            notifyStateChanged();
          }),
          div(cls("vlist-spacer"),
              style("position:relative;height:" + std::to_string(o.count * o.rowHeight) + "px"),
              std::move(rows)));
  if (o.onNearEnd) list.append(onNearEnd(o.onNearEnd));
  return list;
}

} // namespace vx::ui
