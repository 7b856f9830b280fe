/*
 * Builds a request's URL, edits its headers, and looks headers up for requests and responses
 * alike. Lookup, replacement and removal share one case-insensitive name comparison. Headers stay
 * in a plain vector, so their order is kept and duplicate names are possible.
 */
#include "ui/core/api/http_request.h"

#include "ui/core/api/http_response.h"
#include "ui/core/api/url_encoding.h"

#include <algorithm>
#include <cctype>

namespace vx::api {
namespace {

bool sameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           // The cast matters: std::tolower is undefined for a negative char, which a byte above
           // 0x7F can be.
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

} // namespace

// The result points into headers, so adding or removing a header can leave it dangling.
const std::string* findHeader(const HttpHeaders& headers, std::string_view name) {
  for (const auto& [key, value] : headers)
    if (sameName(key, name)) return &value;
  return nullptr;
}

std::string_view methodName(HttpMethod method) {
  switch (method) {
  case HttpMethod::Get:
    return "GET";
  case HttpMethod::Post:
    return "POST";
  case HttpMethod::Put:
    return "PUT";
  case HttpMethod::Patch:
    return "PATCH";
  case HttpMethod::Delete:
    return "DELETE";
  }
  return "GET";
}

std::string HttpRequest::fullUrl() const {
  return appendQuery(url, query);
}

// Only the first match is replaced, and it keeps its existing spelling; removeHeader drops every
// match.
void HttpRequest::setHeader(std::string_view name, std::string value) {
  for (auto& [key, existing] : headers) {
    if (sameName(key, name)) {
      existing = std::move(value);
      return;
    }
  }
  headers.emplace_back(std::string(name), std::move(value));
}

void HttpRequest::removeHeader(std::string_view name) {
  std::erase_if(headers, [&](const auto& h) { return sameName(h.first, name); });
}

const std::string* HttpRequest::header(std::string_view name) const {
  return findHeader(headers, name);
}

const std::string* HttpResponse::header(std::string_view name) const {
  return findHeader(headers, name);
}

} // namespace vx::api
