#pragma once

#include "ui/runtime/route_table.h"

#include <string>
#include <string_view>

namespace vx::ui {
class App;
}

namespace vx::shell {

// The document title: the page title the route table gives the path (each route declares its
// own, see RouteTable::add) followed by " · Vendrix Seller", or "Vendrix Seller" alone.
std::string documentTitleFor(const ui::RouteTable& routes, std::string_view path);

// Makes the document title follow the shown route (`PageTitle`).
void installPageTitle(ui::App& app);

} // namespace vx::shell
