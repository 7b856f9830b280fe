#pragma once

// A complete HTML document of one or more sheets, ready to print or preview.

#include "ui/runtime/html.h"

#include <string>
#include <string_view>
#include <vector>

namespace vx::documents {

// The sheets in order under one document: UTF-8, the escaped title, a content policy that
// allows no script and loads nothing but images and the app's own fonts, the packed font faces
// when a sheet uses Plus Jakarta Sans, PRINT_CSS and, with fitToWindow, the preview scaling
// rules. Nothing in it needs scripts.
std::string wrapDocument(const std::vector<html::Node>& sheets, std::string_view title,
                         bool fitToWindow = false);

// The font families the sheets name in their --font-family values (the first single-quoted name
// of each, generic names left out), in order, without repeats.
std::vector<std::string> documentFontFamilies(const std::vector<html::Node>& sheets);

} // namespace vx::documents
