#pragma once

#include "ui/core/api/abort_signal.h"
#include "ui/core/api/http_request.h"
#include "ui/runtime/clock.h"

#include <optional>
#include <string>

namespace vx::api {

// What the caller expects back: parsed JSON (the default), text, or raw bytes ("arraybuffer" and
// "blob" answers both arrive as bytes here).
enum class ResponseType { Json, Text, Binary };

// Options any operation that takes them passes on to the requester. Build them by name first,
// then pass them (see the note on coroutines in the guide): `RequestOptions o; o.timeoutMs = ...`.
class RequestOptions {
public:
  RequestOptions() {}

  std::optional<ui::Millis> timeoutMs; // the default 10 s when absent
  ResponseType responseType = ResponseType::Json;
  QueryParams query;
  AbortSignal signal;
  // What logs show instead of the path, for paths that carry a secret (an invitation token):
  // the pattern, e.g. "/invites/{token}". Empty: the path less its query.
  std::string logPath;

  RequestOptions& withTimeout(ui::Millis ms) {
    timeoutMs = ms;
    return *this;
  }
  RequestOptions& withResponseType(ResponseType type) {
    responseType = type;
    return *this;
  }
  RequestOptions& withQuery(QueryParams params) {
    query = std::move(params);
    return *this;
  }
  RequestOptions& withSignal(AbortSignal s) {
    signal = std::move(s);
    return *this;
  }
  RequestOptions& withLogPath(std::string pattern) {
    logPath = std::move(pattern);
    return *this;
  }
};

} // namespace vx::api
