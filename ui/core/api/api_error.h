#pragma once

#include "ui/core/api/transport_error.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace vx::api {

// The failure of a backend call, as a value. Either it got no answer (a transport error: no
// connection, time limit passed, aborted, or refused because offline mode is on: isNetwork()),
// or it carries the status outside 200-299 and the parsed body of the answer, or the call was
// refused or undone here before or after sending (a bad record id, a write the synced tables
// could not take), with only its own text.
class Error {
public:
  static Error transport(TransportError::Kind kind, std::string message);
  static Error http(int status, nlohmann::json body);
  static Error local(std::string message);

  // No answer came: the offline test of every screen that can work offline.
  bool isNetwork() const { return kind_.has_value(); }
  bool hasResponse() const { return status_.has_value(); }
  std::optional<int> status() const { return status_; }
  // The answer's body: parsed JSON, the raw text when it was not JSON, or null when empty.
  const nlohmann::json& body() const { return body_; }
  // Transport errors only.
  std::optional<TransportError::Kind> transportKind() const { return kind_; }
  // The backend's machine code (`code`, else `error_code`), when the body has one.
  std::optional<std::string> code() const;
  // The error's own text: "Offline mode is on", "Request failed with status code 500", ...
  const std::string& ownText() const { return own_; }
  // The body's non-empty text field `name` (`error`, `message`), when it has one.
  std::optional<std::string> bodyText(const char* name) const;

  // The sentence to show: the body's `error`, else its `message`, else the error's own text,
  // else the fallback.
  std::string message(std::string_view fallback = {}) const;

private:
  Error(std::string own, std::optional<int> status, nlohmann::json body,
        std::optional<TransportError::Kind> kind)
      : own_(std::move(own)), status_(status), body_(std::move(body)), kind_(kind) {}
  std::string own_;
  std::optional<int> status_;
  nlohmann::json body_;
  std::optional<TransportError::Kind> kind_;
};

} // namespace vx::api
