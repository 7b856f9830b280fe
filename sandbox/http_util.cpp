/*
 * Reads and answers JSON requests and wraps route handlers so that they run one at a time. A
 * wrapped handler runs with the core's mutex held until it returns, so it must not lock that mutex
 * again. The small readers fall back to an empty or default value on unusable input, while
 * readJsonBody sends the error itself and leaves the caller only to return.
 */
#include "sandbox/http_util.h"

#include "sandbox/core.h"
#include "sandbox/session.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace vx::sandbox {

std::string api(std::string_view path) {
  return "/api/v1" + std::string(path);
}

void sendJson(httplib::Response& res, const json& body, int status) {
  res.status = status;
  // With the replace handler, text that is not valid UTF-8 comes out with replacement characters;
  // the default handler would throw.
  res.set_content(body.dump(-1, ' ', false, json::error_handler_t::replace), "application/json");
}

void sendError(httplib::Response& res, int status, std::string_view message,
               std::string_view code) {
  json body = {{"error", message}};
  if (!code.empty()) body["code"] = code;
  sendJson(res, body, status);
}

std::optional<json> readJsonBody(const httplib::Request& req, httplib::Response& res) {
  // all_of is true for an empty range, so a missing body and one of only blanks both read as an
  // empty object.
  if (std::all_of(req.body.begin(), req.body.end(),
                  [](unsigned char c) { return std::isspace(c); }))
    return json::object();
  // The false turns off exceptions: malformed JSON comes back as a discarded value, tested next.
  json body = json::parse(req.body, nullptr, false);
  if (body.is_discarded() || !body.is_object()) {
    sendError(res, 400, "The request body must be a JSON object", "invalid_body");
    return std::nullopt;
  }
  return body;
}

std::string textField(const json& object, const char* key) {
  if (!object.is_object()) return {};
  auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

std::string trimmed(std::string_view text) {
  auto blank = [](unsigned char c) { return std::isspace(c); };
  while (!text.empty() && blank(text.front()))
    text.remove_prefix(1);
  while (!text.empty() && blank(text.back()))
    text.remove_suffix(1);
  return std::string(text);
}

std::string lowerCase(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

bool looksLikeEmail(std::string_view email) {
  std::size_t at = email.find('@');
  if (at == 0 || at == std::string_view::npos || email.find('@', at + 1) != std::string_view::npos)
    return false;
  std::string_view domain = email.substr(at + 1);
  std::size_t dot = domain.find('.');
  return dot != std::string_view::npos && dot > 0 && dot + 1 < domain.size() &&
         email.find_first_of(" \t\r\n") == std::string_view::npos;
}

int intParam(const httplib::Request& req, const char* name, int fallback, int min, int max) {
  if (!req.has_param(name)) return fallback;
  std::string value = req.get_param_value(name);
  int out = 0;
  auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), out);
  // "7x" and numbers too large for an int give the fallback, which is not clamped; with a max of
  // 100, "500" gives 100.
  if (ec != std::errc() || end != value.data() + value.size()) return fallback;
  return std::clamp(out, min, max);
}

httplib::Server::Handler locked(Core& core, RouteHandler handler) {
  return
      [&core, handler = std::move(handler)](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard lock(core.mutex);
        handler(req, res);
      };
}

httplib::Server::Handler authed(Core& core, AuthedHandler handler) {
  return
      [&core, handler = std::move(handler)](const httplib::Request& req, httplib::Response& res) {
        // Taken before authenticate, which works on the core, so that the check and the handler
        // see the same state.
        std::lock_guard lock(core.mutex);
        auto principal = authenticate(core, bearerToken(req));
        if (!principal) {
          sendError(res, 401, "Your session has expired. Please sign in again.", "unauthorized");
          return;
        }
        handler(req, res, *principal);
      };
}

} // namespace vx::sandbox
