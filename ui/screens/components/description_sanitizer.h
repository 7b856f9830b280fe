#pragma once

#include <string>
#include <string_view>

namespace vx::components {

// A description (of a product or a collection: rich text from the backend, an import, the
// assistant or the rich-text editor) made safe to show inside the page or to save. The markup
// is parsed with a real HTML parser (gumbo, the same parse a browser makes of broken and nested
// markup) and written again from an allowlist:
//   - text and simple formatting: p br strong b em i u s del ins sub sup small mark, headings,
//     lists, blockquote pre code hr, div span, tables, dl/dt/dd, figure/figcaption;
//   - links (`a`) keep only an http(s), mailto or tel `href` (and open outside the app),
//     images (`img`) only an http(s) `src` plus `alt`; an image without one is left out;
//   - no other attribute at all: no `on…` handlers, no `style`, no `class` or `id`;
//   - script, style, svg, math, iframe, object, embed, template, forms and media are removed
//     with everything inside them; any other element is replaced by its content.
// Comments are dropped; text is escaped when written. The result is the only markup from a
// record that may enter the page through html::trustedMarkup.
std::string sanitizeDescription(std::string_view markup);

// The largest description shown: longer ones, or ones with more tags, are not parsed (the
// parser's time grows with the square of the nesting, and it runs on the interface thread).
inline constexpr std::size_t kMaxDescriptionBytes = 256 * 1024;
inline constexpr std::size_t kMaxDescriptionTags = 4000;
// Whether a description is within both limits.
bool isShowableDescription(std::string_view markup);

// Whether a link's address is one a description keeps (http, https, mailto, tel).
bool isDescriptionLinkUrl(std::string_view url);

} // namespace vx::components
