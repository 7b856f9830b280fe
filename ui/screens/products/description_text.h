#pragma once

#include <string>
#include <string_view>

namespace vx::products {

// A description's markup as plain text, for the search-engine preview: paragraphs apart by a
// blank line, list items as "- ", line breaks kept; every other element is reduced to its text.
std::string descriptionToText(std::string_view markup);

} // namespace vx::products
