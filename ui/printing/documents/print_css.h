#pragma once

// The stylesheet every order document carries, and the packed fonts it may use.

#include <string>
#include <string_view>

namespace vx::documents {

// Pages "a4", "letter" and "receipt" without margins (a receipt roll's length comes from the
// print path); sheets sized as paper with the page padding; tables, badges, dividers, framed
// blocks; on screen each sheet floats with a shadow; in print every sheet after the first starts
// a new page and backgrounds print as on screen.
extern const std::string_view PRINT_CSS;

// @font-face rules for Plus Jakarta Sans 400, 600 and 700 from the fonts packed with the app
// ("/fonts/…", served by the app itself): documents never fetch fonts from elsewhere.
extern const std::string_view PACKED_FONT_FACES;

// Screen-only rules that scale each sheet down (CSS zoom, in steps of 5 %) until it fits the
// window it is shown in, for previews. Scripts are not needed (documents may be shown and
// printed with scripts off); print always uses the real size.
std::string fitToWindowCss();

} // namespace vx::documents
