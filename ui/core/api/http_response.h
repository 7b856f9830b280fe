#pragma once

#include "ui/core/api/http_request.h"

#include <string>
#include <string_view>

namespace vx::api {

// An answer, whatever its status: the HTTP layer turns only a missing answer into an error.
struct HttpResponse {
  HttpResponse() {}
  long status = 0;
  HttpHeaders headers; // names in lower case, in arrival order
  std::string body;

  bool ok() const { return status >= 200 && status <= 299; }
  const std::string* header(std::string_view name) const;
};

} // namespace vx::api
