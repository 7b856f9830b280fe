#include "ui/core/api/api_error.h"

#include <fmt/format.h>

namespace vx::api {
namespace {

std::optional<std::string> textField(const nlohmann::json& body, const char* name) {
  if (!body.is_object()) return std::nullopt;
  auto it = body.find(name);
  if (it == body.end() || !it->is_string()) return std::nullopt;
  auto text = it->get<std::string>();
  if (text.empty()) return std::nullopt;
  return text;
}

} // namespace

ApiError ApiError::transport(TransportError::Kind kind, const std::string& message) {
  return ApiError(message, std::nullopt, nullptr, kind);
}

ApiError ApiError::http(int status, nlohmann::json body) {
  return ApiError(fmt::format("Request failed with status code {}", status), status,
                  std::move(body), std::nullopt);
}

std::optional<std::string> ApiError::code() const {
  if (auto c = textField(body_, "code")) return c;
  return textField(body_, "error_code");
}

bool isNetworkError(const std::exception& error) {
  if (auto* api = dynamic_cast<const ApiError*>(&error)) return !api->hasResponse();
  return dynamic_cast<const TransportError*>(&error) != nullptr;
}

bool isNetworkError(const std::exception_ptr& error) {
  if (!error) return false;
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return isNetworkError(e);
  } catch (...) {
    return false;
  }
}

std::string errorMessage(const std::exception& error, std::string_view fallback) {
  if (auto* api = dynamic_cast<const ApiError*>(&error)) {
    if (auto text = textField(api->body(), "error")) return *text;
    if (auto text = textField(api->body(), "message")) return *text;
  }
  std::string own = error.what();
  return own.empty() ? std::string(fallback) : own;
}

std::string errorMessage(const std::exception_ptr& error, std::string_view fallback) {
  if (!error) return std::string(fallback);
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return errorMessage(e, fallback);
  } catch (...) {
    return std::string(fallback);
  }
}

} // namespace vx::api
