#pragma once

#include <string>
#include <string_view>

namespace vx::products {

// The description editor of the product forms works on plain text with a few marks, and the
// record stores markup made from it:
//   a blank line starts a new paragraph; lines beginning with "- " or "* " make a bulleted
//   list; **text** is bold. Everything else is text (escaped).
std::string textToDescription(std::string_view text);
// The editor's text for stored markup (from any source): paragraphs, list items as "- ",
// line breaks, bold as **…**; other markup is reduced to its text.
std::string descriptionToText(std::string_view markup);

} // namespace vx::products
