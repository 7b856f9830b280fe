#pragma once

#include <string>
#include <string_view>

namespace vx::ui {
class App;
}

namespace vx::shell {

// The page title of a path ("Orders", "Order"), or "" when the path has none. The path is
// taken without its query, a trailing slash and route groups; exact paths are looked up first,
// then the patterns (one path word in place of an id) in order.
std::string pageTitleFor(std::string_view path);

// The document title: the page title followed by " · Vendrix Seller", or "Vendrix Seller".
std::string documentTitleFor(std::string_view path);

// Makes the document title follow the shown route (`PageTitle`).
void installPageTitle(ui::App& app);

} // namespace vx::shell
