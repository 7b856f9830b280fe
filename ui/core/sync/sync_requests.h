#pragma once

#include "ui/core/api/http_request.h"
#include "ui/core/sync/queue_entry.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string>

namespace vx::sync {

// The engine's three requests, built in plain functions (not in coroutine bodies). Every request
// carries "Content-Type: application/json" and, with a token, "Authorization: Bearer <token>" —
// except the stream, which can only carry the token in its query. Log lines show the URL without
// its query.
struct SyncEndpoint {
  SyncEndpoint() {}
  std::string baseUrl; // with "/api/v1"
  std::optional<std::string> token;
  api::AbortSignal signal;
};

inline constexpr ui::Millis kSyncRequestTimeoutMs = 20000;

api::HttpRequest pullRequest(const SyncEndpoint& endpoint, const std::string& since,
                             const std::string& cursor);
api::HttpRequest pushRequest(const SyncEndpoint& endpoint, std::span<const QueueEntry> batch);
api::HttpRequest streamRequest(const SyncEndpoint& endpoint);

// The body as JSON, or a discarded value when it is not JSON.
nlohmann::json parseAnswer(const std::string& body);

} // namespace vx::sync
