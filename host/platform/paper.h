#pragma once

#include <string>
#include <string_view>

namespace vx::platform {

// The paper a document kind prints on. This WebKitGTK takes the sheet's size from the print
// operation's page setup and ignores CSS @page size; an @page margin would only narrow the
// layout, which is then stretched over the sheet. So the host sets size and margins in the page
// setup and the document's own @page margins are overridden (docs/architecture.md).
struct Paper {
  std::string kind;      // "a4", "letter", "80mm", "58mm", "4x6"
  std::string sheetName; // the PWG name of a standard sheet, or empty for a custom size
  double widthMm = 0;
  double heightMm = 0; // for a roll, set from the document's length when printing
  double marginMm = 0;
  bool roll = false; // a receipt roll: the page is as long as the document
};

// Unknown kinds print on A4, as in the browser.
Paper paperFor(std::string_view kind);

// WebKitGTK lays a printed page out 1.25 times as wide, in CSS pixels, as the printable width
// in points, and scales it down onto the sheet: one CSS pixel prints as 0.8 point.
inline constexpr double kPrintedPointsPerCssPixel = 0.8;

// The width in CSS pixels at which WebKit lays out a page with that printable width.
int printLayoutWidthPx(double printableMm);

// The length of roll paper for a document `contentHeightPx` CSS pixels tall when laid out at
// the roll's print layout width, with a little feed at the end; bounded so a runaway document
// cannot ask for metres of paper.
double rollLengthMm(double contentHeightPx);

} // namespace vx::platform
