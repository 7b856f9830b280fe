#include "ui/core/session/auth_error_message.h"

#include "ui/core/api/api_error.h"

namespace vx::session {
namespace {

const nlohmann::json* nonEmptyText(const nlohmann::json& body, const char* name) {
  if (!body.is_object()) return nullptr;
  auto it = body.find(name);
  if (it == body.end() || !it->is_string() || it->get_ref<const std::string&>().empty())
    return nullptr;
  return &*it;
}

} // namespace

std::string authErrorMessage(const std::exception& error, std::string_view fallback) {
  if (auto* api = dynamic_cast<const api::ApiError*>(&error); api && api->hasResponse()) {
    if (auto* text = nonEmptyText(api->body(), "error")) return text->get<std::string>();
    if (auto* text = nonEmptyText(api->body(), "message")) return text->get<std::string>();
    return std::string(fallback);
  }
  std::string own = error.what();
  return own.empty() ? std::string(fallback) : own;
}

std::string authErrorMessage(const std::exception_ptr& error, std::string_view fallback) {
  if (!error) return std::string(fallback);
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return authErrorMessage(e, fallback);
  } catch (...) {
    return std::string(fallback);
  }
}

} // namespace vx::session
