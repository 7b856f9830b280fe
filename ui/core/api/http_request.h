#pragma once

#include "ui/core/api/abort_signal.h"
#include "ui/core/api/http_body.h"
#include "ui/runtime/clock.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vx::api {

enum class HttpMethod { Get, Post, Put, Patch, Delete };
std::string_view methodName(HttpMethod method);

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;
// The first header of that name (compared without regard to case), or null.
const std::string* findHeader(const HttpHeaders& headers, std::string_view name);
// Ordered name/value pairs; values are encoded when the URL is built.
using QueryParams = std::vector<std::pair<std::string, std::string>>;

struct HttpRequest {
  HttpRequest() {}

  HttpMethod method = HttpMethod::Get;
  std::string url; // may already hold a query; `query` is appended to it
  QueryParams query;
  HttpHeaders headers;
  HttpBody body;
  // Enforced with a loop timer, so a virtual clock moving past it aborts the transfer.
  // 0: no limit.
  ui::Millis timeoutMs = 0;
  AbortSignal signal;
  // What logs show for this request; empty: the URL less its query.
  std::string logUrl;

  std::string fullUrl() const;
  // Replaces (or adds) a header, names compared without regard to case.
  void setHeader(std::string_view name, std::string value);
  void removeHeader(std::string_view name);
  const std::string* header(std::string_view name) const;
};

} // namespace vx::api
