/*
 * Decides what the web view may load and which permissions a page gets, both by origin. A
 * permission request passes through the load check, which reduces the URL to its scheme and
 * authority and wants an exact match in the caller's list.
 */
#include "host/platform/page_policy.h"

#include <algorithm>
#include <cctype>

namespace vx::platform {

std::string originOf(std::string_view url) {
  auto colon = url.find("://");
  if (colon == std::string_view::npos || colon == 0) return {};
  for (char c : url.substr(0, colon))
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return {};
  auto rest = url.substr(colon + 3);
  auto end = rest.find_first_of("/?#");
  auto authority = rest.substr(0, end);
  if (authority.empty() || authority.find('@') != std::string_view::npos) return {};
  std::string origin;
  for (char c : url.substr(0, colon + 3))
    origin += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (char c : authority)
    origin += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return origin;
}

bool mayLoadInWebView(std::string_view url, const std::vector<std::string>& appOrigins) {
  // Only the URL is lower-cased here, so entries in appOrigins must already be lower-case to
  // match.
  std::string origin = originOf(url);
  return !origin.empty() &&
         std::find(appOrigins.begin(), appOrigins.end(), origin) != appOrigins.end();
}

bool grantPermission(PermissionKind kind, std::string_view pageUrl,
                     const std::vector<std::string>& appOrigins, bool cameraWanted) {
  if (kind != PermissionKind::Camera && kind != PermissionKind::DeviceInfo) return false;
  return cameraWanted && mayLoadInWebView(pageUrl, appOrigins);
}

} // namespace vx::platform
