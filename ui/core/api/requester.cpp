/*
 * Carries each backend call from path and options to a Result. The verb methods all funnel into
 * send, which checks the path, consults the hooks in ApiConfig, builds the request, awaits the
 * answer and turns it into an ApiResponse or an Error. A successful answer is stamped with the
 * token and cache generation it was sent under, which isSameSession later compares with the
 * current ones. The free functions at the end work on the current context's requester.
 */
#include "ui/core/api/requester.h"

#include "ui/core/api/http_call.h"
#include "ui/core/api/token_expiry.h"
#include "ui/core/api/url_encoding.h"
#include "ui/runtime/context.h"
#include "ui/runtime/log.h"

#include <fmt/format.h>
#include <stdexcept>

namespace vx::api {
namespace {

// Never throws on bad input: an empty text gives null, and text that is not JSON, such as a plain
// "Bad gateway", comes back as a JSON string.
nlohmann::json parseBody(const std::string& text) {
  if (text.empty()) return nullptr;
  auto parsed = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (parsed.is_discarded()) return text; // keep what the server said rather than lose it
  return parsed;
}

HttpRequest buildRequest(const std::string& baseUrl, HttpMethod method, const std::string& path,
                         HttpBody body, const RequestOptions& options,
                         const std::optional<std::string>& token) {
  HttpRequest request;
  request.method = method;
  request.url = baseUrl + path;
  request.query = options.query;
  request.setHeader("Accept", "application/json, text/plain, */*");
  request.setHeader("Content-Type", "application/json");
  if (token) request.setHeader("Authorization", "Bearer " + *token);
  request.body = std::move(body);
  request.timeoutMs = options.timeoutMs.value_or(Requester::kDefaultTimeoutMs);
  request.signal = options.signal;
  // A caller's logPath replaces the whole path, so a secret inside it stays out of logUrl.
  request.logUrl = baseUrl + (options.logPath.empty() ? redactUrl(path) : options.logPath);
  return request;
}

ApiResponse toApiResponse(HttpResponse answer, ResponseType type) {
  ApiResponse response;
  response.status = static_cast<int>(answer.status);
  response.headers = std::move(answer.headers);
  response.body = std::move(answer.body);
  switch (type) {
  case ResponseType::Json:
    // Parses response.body, not answer.body, which has already been moved from. The raw text stays
    // available beside the parsed data.
    response.data = parseBody(response.body);
    break;
  case ResponseType::Text:
    response.data = response.body;
    break;
  case ResponseType::Binary:
    break;
  }
  return response;
}

} // namespace

Requester::Requester() : settings_(ApiSettings::fromEnvironment()) {
}

void Requester::setBackendUrl(std::string url) {
  while (url.ends_with('/'))
    url.pop_back();
  settings_.backendUrl = std::move(url);
}

std::optional<std::string> Requester::currentToken() const {
  if (!config_.getToken) return std::nullopt;
  auto token = config_.getToken();
  if (token && token->empty()) return std::nullopt;
  return token;
}

// The tokens must match, and two absent tokens do match. The generation counts only if it was
// stamped and the hook is still set: stamped at 3 and now at 4 means another session, even with
// the same token.
bool Requester::isSameSession(const SessionStamp& stamp) const {
  if (currentToken() != stamp.token_) return false;
  if (stamp.generation_ && config_.getCacheGeneration)
    return config_.getCacheGeneration() == *stamp.generation_;
  return true;
}

void Requester::applyUnauthorizedRule(const std::string* authorization, std::int64_t nowMs) const {
  if (!onUnauthorized_ || !authorization) return;
  // A 401 for a token that has not expired signs nobody out.
  if (!isTokenExpired(bearerToken(*authorization), nowMs)) return;
  logInfo("api: the session's token has expired; signing out");
  auto handler = onUnauthorized_; // the handler may register another one
  handler();
}

ui::Task<Response> Requester::send(HttpMethod method, std::string path, HttpBody body,
                                   RequestOptions options) {
  // Being off the requester's loop is a programming error, so a missing loop throws instead of
  // resolving with an Error.
  affinity_.check("the requester");
  ui::Loop* loop = ui::Loop::current();
  if (!loop) throw std::logic_error("api requests run on the interface loop");
  // Checked before any hook runs, so a bad path costs no waiting.
  if (!isValidPath(path)) co_return Error::local("The request is missing a valid record id");
  if (config_.ensureForcedOfflineHydrated) co_await config_.ensureForcedOfflineHydrated();
  const std::string shownPath = options.logPath.empty() ? redactUrl(path) : options.logPath;
  const bool signIn = isAuthPath(path);
  // The flag is read only after the hydration above. Sign-in passes, and a refusal here comes
  // before awaitToken, so offline requests do not wait for a token.
  if (config_.isForcedOffline && config_.isForcedOffline() && !signIn) {
    logInfo("api {} {} not sent: offline mode is on", methodName(method), shownPath);
    co_return Error::transport(TransportError::Kind::Refused, "Offline mode is on");
  }
  if (config_.awaitToken && !signIn) co_await config_.awaitToken();

  // Read after the awaits, since the token may arrive or change during them. The same value goes
  // into the stamp and the header, so the two agree.
  const std::optional<std::string> token = currentToken();
  SessionStamp stamp;
  stamp.token_ = token;
  if (config_.getCacheGeneration) stamp.generation_ = config_.getCacheGeneration();
  const ResponseType responseType = options.responseType;
  HttpRequest request = buildRequest(baseUrl(), method, path, std::move(body), options, token);
  // Copied out because the request is moved into sendHttp, and a 401 must be judged by the token
  // that was actually sent.
  std::optional<std::string> authorization;
  if (auto* header = request.header("Authorization")) authorization = *header;

  HttpResponse answer;
  std::optional<Error> noAnswer;
  try {
    answer = co_await sendHttp(*loop, std::move(request));
  } catch (const TransportError& e) {
    noAnswer = Error::transport(e.kind(), e.what());
  }
  if (noAnswer) co_return std::move(*noAnswer);

  if (answer.ok()) {
    ApiResponse response = toApiResponse(std::move(answer), responseType);
    response.session = std::move(stamp);
    co_return response;
  }
  logInfo("api {} {} answered {}", methodName(method), shownPath, answer.status);
  const int status = static_cast<int>(answer.status);
  // Parsed as JSON where possible whatever responseType asked for, so a failed PDF download still
  // carries a readable error body.
  nlohmann::json errorBody = parseBody(answer.body);
  // A refused sign-in (a wrong password, a spent code) signs nobody out.
  if (status == 401 && !signIn)
    applyUnauthorizedRule(authorization ? &*authorization : nullptr, loop->clock().wallNow());
  co_return Error::http(status, std::move(errorBody));
}

ui::Task<Response> Requester::get(std::string path, RequestOptions options) {
  return send(HttpMethod::Get, std::move(path), HttpBody(), std::move(options));
}
ui::Task<Response> Requester::post(std::string path, HttpBody body, RequestOptions options) {
  return send(HttpMethod::Post, std::move(path), std::move(body), std::move(options));
}
ui::Task<Response> Requester::put(std::string path, HttpBody body, RequestOptions options) {
  return send(HttpMethod::Put, std::move(path), std::move(body), std::move(options));
}
ui::Task<Response> Requester::patch(std::string path, HttpBody body, RequestOptions options) {
  return send(HttpMethod::Patch, std::move(path), std::move(body), std::move(options));
}
// Two overloads: this one sends no body, and the next takes one as its second argument.
ui::Task<Response> Requester::delete_(std::string path, RequestOptions options) {
  return send(HttpMethod::Delete, std::move(path), HttpBody(), std::move(options));
}
ui::Task<Response> Requester::delete_(std::string path, HttpBody body, RequestOptions options) {
  return send(HttpMethod::Delete, std::move(path), std::move(body), std::move(options));
}

Requester& api() {
  // Looked up on each call, so the result depends on which context is current.
  return ui::Context::current().get<Requester>();
}

std::string getBaseURL() {
  return api().baseUrl();
}

void setOnUnauthorized(std::function<void()> handler) {
  api().setOnUnauthorized(std::move(handler));
}

void setOnProductWrite(ProductWriteHandler handler) {
  api().setOnProductWrite(std::move(handler));
}

std::string receiptLinkBase() {
  return api().settings().receiptLinkBase;
}

std::string storefrontDomainSuffix() {
  return api().settings().storefrontDomainSuffix;
}

bool isAuthPath(std::string_view path) {
  // Drops the query and fragment first, so "/auth?next=x" counts as "/auth". The slash in the
  // prefix test keeps "/authors" out.
  path = path.substr(0, path.find_first_of("?#"));
  return path == "/auth" || path.starts_with("/auth/");
}

} // namespace vx::api
