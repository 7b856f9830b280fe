#pragma once

#include <string>
#include <string_view>

namespace vx::api {

// The interface's build settings for where the backend lives. Each has a build default (CMake
// cache variables VENDRIX_DEFAULT_API_URL, VENDRIX_DEFAULT_RECEIPT_LINK_BASE,
// VENDRIX_DEFAULT_STOREFRONT_DOMAIN_SUFFIX) that an environment variable of the same name less
// "DEFAULT_" overrides for development and demos:
//   VENDRIX_API_URL                    the backend's address, e.g. "http://127.0.0.1:8080"
//   VENDRIX_RECEIPT_LINK_BASE          the public short-link address of receipts
//   VENDRIX_STOREFRONT_DOMAIN_SUFFIX   the suffix of a storefront's own domain, e.g.
//   ".vendrix.shop"
struct ApiSettings {
  ApiSettings() {}
  std::string backendUrl; // without the "/api/v1" prefix
  std::string receiptLinkBase;
  std::string storefrontDomainSuffix;

  static ApiSettings buildDefaults();
  // Build defaults, overridden by the environment. An override that is not an http(s) address is
  // ignored with a warning in the log.
  static ApiSettings fromEnvironment();
};

inline constexpr std::string_view kApiPrefix = "/api/v1";

// The base URL every path is relative to: the address without trailing "/", followed by
// "/api/v1" (not doubled when the address already ends with it).
std::string apiBaseUrl(std::string_view backendUrl);

// True for "http://..." and "https://..." addresses.
bool isHttpUrl(std::string_view url);

} // namespace vx::api
