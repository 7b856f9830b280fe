#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vx::platform {

// The application's own address space: the page is served under vendrix://app/.
inline constexpr std::string_view kAppScheme = "vendrix";
inline constexpr std::string_view kAppOrigin = "vendrix://app";

// "scheme://host[:port]" of an absolute URL, lower-cased; empty when it has none.
std::string originOf(std::string_view url);

// Whether the main frame may show this URL: only the application's origins (the scheme, and the
// development server when one is configured). Everything else stays outside the web view.
bool mayLoadInWebView(std::string_view url, const std::vector<std::string>& appOrigins);

enum class PermissionKind { Camera, Microphone, DeviceInfo, Other };

// Camera access is granted only to the application's own page and only while the interface has
// the scanner open; listing the devices (to choose a camera) goes with it. Every other request
// is refused.
bool grantPermission(PermissionKind kind, std::string_view pageUrl,
                     const std::vector<std::string>& appOrigins, bool cameraWanted);

} // namespace vx::platform
