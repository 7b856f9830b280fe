/*
 * Builds three kinds of error and picks the text to show for them. Only transport() sets a
 * transport kind and only http() a status and body; local() sets neither.
 */
#include "ui/core/api/api_error.h"

#include <fmt/format.h>

namespace vx::api {

Error Error::transport(TransportError::Kind kind, std::string message) {
  return Error(std::move(message), std::nullopt, nullptr, kind);
}

Error Error::http(int status, nlohmann::json body) {
  return Error(fmt::format("Request failed with status code {}", status), status, std::move(body),
               std::nullopt);
}

Error Error::local(std::string message) {
  return Error(std::move(message), std::nullopt, nullptr, std::nullopt);
}

// A missing name, a non-string and an empty string all count as absent, so callers move on to
// their next choice.
std::optional<std::string> Error::bodyText(const char* name) const {
  if (!body_.is_object()) return std::nullopt;
  auto it = body_.find(name);
  if (it == body_.end() || !it->is_string()) return std::nullopt;
  auto text = it->get<std::string>();
  if (text.empty()) return std::nullopt;
  return text;
}

std::optional<std::string> Error::code() const {
  if (auto c = bodyText("code")) return c;
  return bodyText("error_code");
}

// With {"error": "", "message": "Sold out"} the result is "Sold out".
std::string Error::message(std::string_view fallback) const {
  if (auto text = bodyText("error")) return *text;
  if (auto text = bodyText("message")) return *text;
  return own_.empty() ? std::string(fallback) : own_;
}

} // namespace vx::api
