/*
 * Turns one page request into a complete answer. The method is checked first, then the path is cut
 * at its query or fragment and decoded, and only then is the asset table searched. The outcomes
 * (405, 400, 200 or 404) meet at the end, where the same headers are added to each.
 */
#include "host/platform/asset_response.h"

#include "ui/web/assets.h"

namespace vx::platform {

namespace {

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

AssetResponse plain(int status, std::string text) {
  AssetResponse r;
  r.status = status;
  r.mimeType = "text/plain; charset=utf-8";
  r.body = std::move(text);
  return r;
}

} // namespace

bool percentDecodePath(std::string_view path, std::string& out) {
  out.clear();
  for (std::size_t i = 0; i < path.size(); ++i) {
    char c = path[i];
    if (c != '%') {
      out += c;
      continue;
    }
    // Two characters must follow the "%": in "/a%2" it stands at 2 and the size is 4, so 2 + 2 >=
    // 4 rejects the path.
    if (i + 2 >= path.size()) return false;
    int hi = hexValue(path[i + 1]);
    int lo = hexValue(path[i + 2]);
    if (hi < 0 || lo < 0 || (hi == 0 && lo == 0)) return false;
    // "%28" gives 2 * 16 + 8 = 40, which is "(".
    out += static_cast<char>(hi * 16 + lo);
    i += 2;
  }
  return true;
}

AssetResponse assetResponse(std::string_view method, std::string_view path,
                            const web::ContentPolicy& policy) {
  AssetResponse r;
  std::string decoded;
  if (method != "GET" && method != "HEAD") {
    r = plain(405, "method not allowed");
  } else if (!percentDecodePath(path.substr(0, path.find_first_of("?#")), decoded)) {
    r = plain(400, "bad path");
  } else if (const web::Asset* asset = web::findAsset(decoded.empty() ? "/" : decoded)) {
    r.mimeType = std::string(asset->mimeType);
    if (method == "GET") {
      r.body = web::decompress(*asset);
      // Tests the asset that was found, not the path asked for, so a route that resolves to the
      // document gets the policy too.
      if (asset->path == "/index.html") r.body = policy.document(r.body);
    }
  } else {
    r = plain(404, "not found");
  }
  r.headers.emplace_back("Content-Security-Policy", policy.header());
  r.headers.emplace_back("X-Frame-Options", "DENY");
  r.headers.emplace_back("X-Content-Type-Options", "nosniff");
  r.headers.emplace_back("Cache-Control", "no-cache");
  return r;
}

} // namespace vx::platform
