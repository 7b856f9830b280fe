#pragma once

#include "ui/core/api/http_request.h"

#include <initializer_list>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>

namespace vx::api {

// Percent-encodes every byte except the unreserved ones (letters, digits, "-", ".", "_", "~").
std::string percentEncode(std::string_view text);

// A value from outside (a record id, a token) as one path segment: encoded, so "/", "?", "#" and
// "%" cannot change which path is requested. Empty text, "." and ".." would still name another
// resource once placed; isValidPath catches them, and the requester refuses such paths.
std::string pathSegment(std::string_view value);

// False when the path (before any query) has an empty segment ("//", a trailing "/"), or a "."
// or ".." segment: what a missing or hostile id leaves behind.
bool isValidPath(std::string_view path);

// Fills each "{}" of the template, in order, with pathSegment of the next value:
// fillPath("/orders/{}/notes", {id}).
std::string fillPath(std::string_view pattern, std::initializer_list<std::string_view> values);

// "a=1&b=x%20y" (no leading "?"); empty for no parameters.
std::string encodeQuery(const QueryParams& params);
// url followed by the parameters, after "?" or "&" as the url already has a query or not.
std::string appendQuery(std::string url, const QueryParams& params);

// Query parameters from a caller's filter object, in its key order. Null values are left out;
// strings as they are, numbers and booleans as text, arrays joined with commas, objects as JSON.
// With skipEmptyText, values whose text is empty are left out too.
QueryParams queryFromFilters(const nlohmann::json& filters, bool skipEmptyText = false);

} // namespace vx::api
