#pragma once

#include "ui/web/content_policy.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vx::platform {

// An answer of the application scheme (vendrix://app/…).
struct AssetResponse {
  int status = 200;
  std::string mimeType;
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;
};

// Answers a request of the page from the compiled-in asset table: every route path gives the
// document of "/index.html", a packed file its bytes with its type, anything else 404. Only GET
// and HEAD are served (request bodies are never read). The document carries `policy` in its meta
// element, and every answer carries it as headers (with framing refused).
AssetResponse assetResponse(std::string_view method, std::string_view path,
                            const web::ContentPolicy& policy);

// Decodes %XX escapes of a URL path; nothing when an escape is malformed or decodes to NUL.
bool percentDecodePath(std::string_view path, std::string& out);

} // namespace vx::platform
