#pragma once

#include <string>

namespace vx::host {

// The page a browser gets when it comes to `vendrix --serve` without the session cookie: where
// to find the address that lets it in. A whole HTML document, written by the HTML builder.
std::string refusalPage(int port);

} // namespace vx::host
