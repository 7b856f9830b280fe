/*
 * Builds the engine's HTTP requests without sending them: pull and push share one base with
 * headers, timeout and abort signal, the stream request sets its own fields, and answers go
 * through a parser that does not throw.
 */
#include "ui/core/sync/sync_requests.h"

namespace vx::sync {

using nlohmann::json;

namespace {

api::HttpRequest baseRequest(const SyncEndpoint& endpoint, std::string path) {
  api::HttpRequest r;
  r.url = endpoint.baseUrl + path;
  r.setHeader("Accept", "application/json");
  r.setHeader("Content-Type", "application/json");
  // An empty token counts as no token, so a bare "Bearer " header is not sent.
  if (endpoint.token && !endpoint.token->empty())
    r.setHeader("Authorization", "Bearer " + *endpoint.token);
  r.timeoutMs = kSyncRequestTimeoutMs;
  r.signal = endpoint.signal;
  r.logUrl = endpoint.baseUrl + path;
  return r;
}

} // namespace

api::HttpRequest pullRequest(const SyncEndpoint& endpoint, const std::string& since,
                             const std::string& cursor) {
  api::HttpRequest r = baseRequest(endpoint, "/sync/pull");
  r.method = api::HttpMethod::Get;
  // Empty values stay out of the query, so a first pull with no stored time carries neither
  // parameter.
  if (!since.empty()) r.query.emplace_back("since", since);
  if (!cursor.empty()) r.query.emplace_back("cursor", cursor);
  return r;
}

api::HttpRequest pushRequest(const SyncEndpoint& endpoint, std::span<const QueueEntry> batch) {
  api::HttpRequest r = baseRequest(endpoint, "/sync/push");
  r.method = api::HttpMethod::Post;
  json mutations = json::array();
  for (const auto& e : batch)
    mutations.push_back(e.toMutation());
  json body = json::object();
  body["mutations"] = std::move(mutations);
  r.body = api::HttpBody(body);
  return r;
}

api::HttpRequest streamRequest(const SyncEndpoint& endpoint) {
  api::HttpRequest r;
  r.method = api::HttpMethod::Get;
  r.url = endpoint.baseUrl + "/sync/stream";
  r.setHeader("Content-Type", "application/json");
  // The backend takes the stream's token from the query only (event streams cannot send headers
  // in a browser). HttpRequest keeps the query apart from `url`, and every log line shows `url`.
  r.query.emplace_back("token", endpoint.token.value_or(""));
  r.logUrl = r.url;
  return r;
}

json parseAnswer(const std::string& body) {
  // With exceptions switched off, bad JSON gives a discarded value. Its is_object() is false, so
  // callers handle it like an answer of the wrong shape.
  return json::parse(body, nullptr, false);
}

} // namespace vx::sync
