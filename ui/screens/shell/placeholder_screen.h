#pragma once

#include "ui/runtime/route_table.h"
#include "ui/runtime/screen.h"

#include <string>

namespace vx::shell {

// A destination of the navigation whose screen is not built yet. It says so plainly, under
// the page's title, and offers the way home; it never shows made-up content.
//
//   routes.add("(app)/support/help", shell::placeholderScreen("Help center"), "Help center");
class PlaceholderScreen final : public ui::Screen {
public:
  explicit PlaceholderScreen(std::string title) : title_(std::move(title)) {}
  html::Node render() override;

private:
  std::string title_;
};

inline constexpr const char* kNotAvailableYet = "This area is not available yet";

// A factory for the route table; without a heading it reads "Coming soon".
ui::RouteTable::ScreenFactory placeholderScreen(std::string title = "");

} // namespace vx::shell
