#pragma once

#include "ui/core/api/transport_error.h"

#include <exception>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace vx::api {

// The failure of a backend call. Either it carries no response (a transport error: no
// connection, time limit passed, aborted, or refused because offline mode is on), or it carries
// the status outside 200-299 and the parsed body of the answer.
class ApiError : public std::runtime_error {
public:
  static ApiError transport(TransportError::Kind kind, const std::string& message);
  static ApiError http(int status, nlohmann::json body);

  bool hasResponse() const { return status_.has_value(); }
  std::optional<int> status() const { return status_; }
  // The answer's body: parsed JSON, the raw text when it was not JSON, or null when empty.
  const nlohmann::json& body() const { return body_; }
  // Transport errors only.
  std::optional<TransportError::Kind> transportKind() const { return kind_; }
  // The backend's machine code (`code`, else `error_code`), when the body has one.
  std::optional<std::string> code() const;

private:
  ApiError(const std::string& message, std::optional<int> status, nlohmann::json body,
           std::optional<TransportError::Kind> kind)
      : std::runtime_error(message), status_(status), body_(std::move(body)), kind_(kind) {}
  std::optional<int> status_;
  nlohmann::json body_;
  std::optional<TransportError::Kind> kind_;
};

// True for an error without a response (the offline test of every screen that can work offline).
bool isNetworkError(const std::exception& error);
bool isNetworkError(const std::exception_ptr& error);

// The sentence to show for a failure: the body's `error` text, else its `message`, else the
// error's own text, else the fallback.
std::string errorMessage(const std::exception& error, std::string_view fallback);
std::string errorMessage(const std::exception_ptr& error, std::string_view fallback);

} // namespace vx::api
