#pragma once

// What a document accepts from a record or a template before it becomes part of a style or an
// address in the document. Text is escaped by the HTML builder; these values sit inside CSS or
// load something, where escaping is not enough.

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace vx::documents {

// "#" and 3, 4, 6 or 8 hexadecimal digits.
bool isHexColor(std::string_view value);
// The colour when it is one, else the fallback.
std::string safeColor(std::string_view value, std::string_view fallback);

// A font family name: letters, digits, spaces and hyphens, at most 64 characters, not blank.
bool isSafeFontName(std::string_view value);

// An address a document may load or link to: http:// or https:// with a host, or a raster
// image as a data: URL (png, jpeg, gif, webp, avif, bmp). No spaces or control characters.
bool isDocumentUrl(std::string_view value);
// An http:// or https:// address with a host (a link or a QR code's target).
bool isWebUrl(std::string_view value);
// The address of an image field: text, or an object holding it under `url`; nullopt unless it
// is a document URL.
std::optional<std::string> documentUrl(const nlohmann::json& value);

} // namespace vx::documents
