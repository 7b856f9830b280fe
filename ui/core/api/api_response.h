#pragma once

#include "ui/core/api/http_request.h"
#include "ui/core/api/result.h"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace vx::api {

class Requester;

// Which session sent a request: compared later (Requester::isSameSession) so that an answer
// that arrives after a sign-out or an account switch is not written into the new session's
// data. Opaque on purpose: the token stays inside.
class SessionStamp {
public:
  SessionStamp() {}

private:
  friend class Requester;
  std::optional<std::string> token_;
  std::optional<std::uint64_t> generation_;
};

// A successful (2xx) answer.
struct ApiResponse {
  ApiResponse() {}
  int status = 0;
  HttpHeaders headers; // names in lower case
  std::string body;    // the raw bytes
  // JSON answers: the parsed body (null when empty; the text itself when it was not JSON).
  // Text answers: the text. Binary answers: null (read `body`).
  nlohmann::json data;
  SessionStamp session;

  const std::string* header(std::string_view name) const;
};

// What most operations resolve with.
using Response = Result<ApiResponse>;

// A single record from a body that is either the record itself or an object holding it under
// the resource's singular name (`order`, `product`, or an older name such as `buyer`).
nlohmann::json recordFrom(const nlohmann::json& body, std::string_view name,
                          std::string_view olderName = {});
// A list from a body that names its array after the resource (`orders`, or an older name),
// holds it under `data`, or is a bare array; an empty array otherwise.
nlohmann::json listFrom(const nlohmann::json& body, std::string_view name,
                        std::string_view olderName = {});

} // namespace vx::api
