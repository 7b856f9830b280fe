#include "ui/web/content_policy.h"

#include <algorithm>
#include <stdexcept>

namespace vx::web {

namespace {

// The image sources go in between: the backend's origin is added at the end of img-src.
constexpr std::string_view kBeforeImageOrigin =
    "default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'; "
    "img-src 'self' https: data: blob:";
constexpr std::string_view kAfterImageOrigin =
    "; font-src 'self'; connect-src 'self'; media-src 'self' blob:; frame-src 'self' blob:; "
    "object-src 'none'; base-uri 'none'; form-action 'none'";
constexpr std::string_view kNoFraming = "; frame-ancestors 'none'";
constexpr std::string_view kMetaPrefix = "http-equiv=\"Content-Security-Policy\" content=\"";

char lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool isAlnum(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool isHex(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool startsWithFolded(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (lower(text[i]) != prefix[i]) return false;
  return true;
}

// A DNS name or an IPv4 address: dot-separated labels of letters, digits and '-'.
bool isHostName(std::string_view host) {
  if (host.empty()) return false;
  std::size_t label = 0;
  for (char c : host) {
    if (c == '.') {
      if (label == 0) return false;
      label = 0;
    } else if (isAlnum(c) || c == '-') {
      ++label;
    } else {
      return false;
    }
  }
  return label > 0;
}

bool isIpv6Literal(std::string_view inner) {
  return !inner.empty() && inner.find(':') != std::string_view::npos &&
         std::all_of(inner.begin(), inner.end(),
                     [](char c) { return isHex(c) || c == ':' || c == '.'; });
}

bool isPort(std::string_view port) {
  if (port.empty() || port.size() > 5) return false;
  int value = 0;
  for (char c : port) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  return value >= 1 && value <= 65535;
}

} // namespace

std::string policyOrigin(std::string_view url) {
  std::string scheme;
  if (startsWithFolded(url, "http://"))
    scheme = "http";
  else if (startsWithFolded(url, "https://"))
    scheme = "https";
  else
    return {};
  std::string_view authority = url.substr(scheme.size() + 3);
  authority = authority.substr(0, authority.find_first_of("/?#"));

  std::string_view host;
  std::string_view port;
  bool hasPort = false;
  if (authority.starts_with('[')) {
    std::size_t close = authority.find(']');
    if (close == std::string_view::npos || !isIpv6Literal(authority.substr(1, close - 1)))
      return {};
    host = authority.substr(0, close + 1);
    std::string_view rest = authority.substr(close + 1);
    if (!rest.empty()) {
      if (rest[0] != ':') return {};
      hasPort = true;
      port = rest.substr(1);
    }
  } else {
    std::size_t colon = authority.find(':');
    host = authority.substr(0, colon);
    if (!isHostName(host)) return {};
    if (colon != std::string_view::npos) {
      hasPort = true;
      port = authority.substr(colon + 1);
    }
  }
  if (hasPort && !isPort(port)) return {};

  std::string origin = scheme + "://";
  for (char c : host)
    origin += lower(c);
  if (hasPort) {
    origin += ':';
    origin += port;
  }
  return origin;
}

ContentPolicy::ContentPolicy(std::string_view backendUrl) {
  std::string origin = policyOrigin(backendUrl);
  meta_ = std::string(kBeforeImageOrigin);
  if (!origin.empty()) meta_ += " " + origin;
  meta_ += kAfterImageOrigin;
  header_ = meta_ + std::string(kNoFraming);
}

std::string_view ContentPolicy::base() {
  static const std::string policy =
      std::string(kBeforeImageOrigin) + std::string(kAfterImageOrigin);
  return policy;
}

std::string ContentPolicy::document(std::string_view indexHtml) const {
  std::string html(indexHtml);
  std::string carried = std::string(kMetaPrefix) + std::string(base()) + "\"";
  std::size_t at = html.find(carried);
  if (at == std::string::npos)
    throw std::logic_error("index.html does not carry the page's base policy");
  // policyOrigin lets no quote, '&' or '<' through, so the policy needs no escaping here.
  html.replace(at + kMetaPrefix.size(), base().size(), meta_);
  return html;
}

} // namespace vx::web
