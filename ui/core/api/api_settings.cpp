/*
 * Works out the addresses the interface uses: compiled-in defaults first, then environment
 * overrides on top. URLs lose their trailing slashes on both routes, so a path starting with "/"
 * can be appended directly.
 */
#include "ui/core/api/api_settings.h"

#include "ui/runtime/log.h"

#include <cstdlib>

#ifndef VENDRIX_DEFAULT_API_URL
#define VENDRIX_DEFAULT_API_URL "https://api.vendrix.co.ke"
#endif
#ifndef VENDRIX_DEFAULT_RECEIPT_LINK_BASE
#define VENDRIX_DEFAULT_RECEIPT_LINK_BASE "https://vdx.co.ke"
#endif
#ifndef VENDRIX_DEFAULT_STOREFRONT_DOMAIN_SUFFIX
#define VENDRIX_DEFAULT_STOREFRONT_DOMAIN_SUFFIX ".vendrix.shop"
#endif

namespace vx::api {
namespace {

std::string withoutTrailingSlashes(std::string_view url) {
  while (url.ends_with('/'))
    url.remove_suffix(1);
  return std::string(url);
}

void overrideUrl(std::string& setting, const char* variable) {
  const char* value = std::getenv(variable);
  // An unset variable and an empty one both leave the default in place.
  if (!value || !*value) return;
  if (!isHttpUrl(value)) {
    logWarn("{} is not an http(s) address; keeping the built-in setting", variable);
    return;
  }
  setting = withoutTrailingSlashes(value);
}

} // namespace

bool isHttpUrl(std::string_view url) {
  return (url.starts_with("http://") && url.size() > 7) ||
         (url.starts_with("https://") && url.size() > 8);
}

ApiSettings ApiSettings::buildDefaults() {
  ApiSettings s;
  s.backendUrl = withoutTrailingSlashes(VENDRIX_DEFAULT_API_URL);
  s.receiptLinkBase = withoutTrailingSlashes(VENDRIX_DEFAULT_RECEIPT_LINK_BASE);
  s.storefrontDomainSuffix = VENDRIX_DEFAULT_STOREFRONT_DOMAIN_SUFFIX;
  return s;
}

ApiSettings ApiSettings::fromEnvironment() {
  ApiSettings s = buildDefaults();
  overrideUrl(s.backendUrl, "VENDRIX_API_URL");
  overrideUrl(s.receiptLinkBase, "VENDRIX_RECEIPT_LINK_BASE");
  // Not a URL, so it skips the http(s) check and is taken as written.
  if (const char* suffix = std::getenv("VENDRIX_STOREFRONT_DOMAIN_SUFFIX"); suffix && *suffix)
    s.storefrontDomainSuffix = suffix;
  return s;
}

std::string apiBaseUrl(std::string_view backendUrl) {
  // Strip first, or ".../api/v1/" would miss the suffix test and get the prefix twice.
  std::string base = withoutTrailingSlashes(backendUrl);
  if (!base.ends_with(kApiPrefix)) base += kApiPrefix;
  return base;
}

} // namespace vx::api
