#pragma once

#include "ui/core/api/api_error.h"
#include "ui/core/api/api_response.h"
#include "ui/core/api/api_settings.h"
#include "ui/core/api/http_body.h"
#include "ui/core/api/product_write.h"
#include "ui/core/api/request_options.h"
#include "ui/core/api/result.h"
#include "ui/runtime/loop_affinity.h"
#include "ui/runtime/task.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace vx::api {

// What the requester learns from the rest of the interface. Each hook is optional.
struct ApiConfig {
  ApiConfig() {}
  // The stored `auth_token`, read afresh for every request; nothing or empty text: no token.
  std::function<std::optional<std::string>()> getToken;
  // The forced-offline flag; while it is on, requests other than sign-in are refused unsent.
  std::function<bool()> isForcedOffline;
  // Awaited before each request, so the flag is loaded before it is read.
  std::function<ui::Task<void>()> ensureForcedOfflineHydrated;
  // The synced tables' cache generation (it advances when they are cleared at sign-out).
  std::function<std::uint64_t()> getCacheGeneration;
  // Awaited before each request other than sign-in: resolves once the session's token can be
  // read (a session restored from the cache while the keyring is still locked has none yet, and
  // a request sent without it would be refused as signed out).
  std::function<ui::Task<void>()> awaitToken;
};

// The one requester every backend call goes through: the base URL plus "/api/v1", JSON bodies
// by default, the bearer token when there is one, a 10 s time limit unless the operation sets
// another, no retries. Every call resolves with a Result: answers outside 200-299 give an Error
// carrying status and body; missing answers an Error carrying no response (isNetwork()). One
// instance per interface context: api().
class Requester {
public:
  static constexpr ui::Millis kDefaultTimeoutMs = 10000;

  Requester(); // settings from the build defaults and the environment
  Requester(const Requester&) = delete;
  Requester& operator=(const Requester&) = delete;

  void configure(ApiConfig config) { config_ = std::move(config); }
  void setGetToken(std::function<std::optional<std::string>()> fn) {
    config_.getToken = std::move(fn);
  }
  void setIsForcedOffline(std::function<bool()> fn) { config_.isForcedOffline = std::move(fn); }
  void setEnsureForcedOfflineHydrated(std::function<ui::Task<void>()> fn) {
    config_.ensureForcedOfflineHydrated = std::move(fn);
  }
  void setGetCacheGeneration(std::function<std::uint64_t()> fn) {
    config_.getCacheGeneration = std::move(fn);
  }
  void setAwaitToken(std::function<ui::Task<void>()> fn) { config_.awaitToken = std::move(fn); }

  const ApiSettings& settings() const { return settings_; }
  void setSettings(ApiSettings settings) { settings_ = std::move(settings); }
  // The backend's address, without "/api/v1" (it is added).
  void setBackendUrl(std::string url);
  void setReceiptLinkBase(std::string url) { settings_.receiptLinkBase = std::move(url); }
  void setStorefrontDomainSuffix(std::string s) { settings_.storefrontDomainSuffix = std::move(s); }
  // The base URL: the backend's address followed by "/api/v1".
  std::string baseUrl() const { return apiBaseUrl(settings_.backendUrl); }

  // Called when the backend rejects an expired token; registering again replaces it.
  void setOnUnauthorized(std::function<void()> handler) { onUnauthorized_ = std::move(handler); }
  void setOnProductWrite(ProductWriteHandler handler) { onProductWrite_ = std::move(handler); }
  const ProductWriteHandler& onProductWrite() const { return onProductWrite_; }

  // The current token (the hook's answer, empty text counting as none).
  std::optional<std::string> currentToken() const;
  // Whether the session that sent a request is still the current one.
  bool isSameSession(const SessionStamp& stamp) const;

  // `path` is relative to the base URL and may carry a query of its own; options.query is
  // appended.
  ui::Task<Response> send(HttpMethod method, std::string path, HttpBody body,
                          RequestOptions options);

  ui::Task<Response> get(std::string path, RequestOptions options = RequestOptions());
  ui::Task<Response> post(std::string path, HttpBody body = HttpBody(),
                          RequestOptions options = RequestOptions());
  ui::Task<Response> put(std::string path, HttpBody body = HttpBody(),
                         RequestOptions options = RequestOptions());
  ui::Task<Response> patch(std::string path, HttpBody body = HttpBody(),
                           RequestOptions options = RequestOptions());
  ui::Task<Response> delete_(std::string path, RequestOptions options = RequestOptions());
  ui::Task<Response> delete_(std::string path, HttpBody body,
                             RequestOptions options = RequestOptions());

private:
  void applyUnauthorizedRule(const std::string* authorization, std::int64_t nowMs) const;

  ApiConfig config_;
  ApiSettings settings_;
  std::function<void()> onUnauthorized_;
  ProductWriteHandler onProductWrite_;
  ui::LoopAffinity affinity_;
};

// The interface's requester (one per ui::Context).
Requester& api();

// Shorthands on api().
std::string getBaseURL();
void setOnUnauthorized(std::function<void()> handler);
void setOnProductWrite(ProductWriteHandler handler);
std::string receiptLinkBase();
std::string storefrontDomainSuffix();

// Whether a request path is sign-in traffic: offline mode still lets it through, and its 401 (a
// wrong password, a spent code) signs nobody out. It is a path whose first segment is "auth"
// ("/auth/login"); judging by the first segment alone means no value placed later in a path (a
// record id, a token) can make a request exempt.
bool isAuthPath(std::string_view path);

} // namespace vx::api
