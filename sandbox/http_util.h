#pragma once

#include <functional>
#include <httplib.h>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vx::sandbox {

using nlohmann::json;
class Core;
struct Principal;

// "/api/v1" followed by the path: every backend route lives below it.
std::string api(std::string_view path);
// The route pattern of a record id in a path.
inline constexpr const char* kIdPattern = "([0-9a-f]{24})";

void sendJson(httplib::Response& res, const json& body, int status = 200);
void sendError(httplib::Response& res, int status, std::string_view message,
               std::string_view code = {});

// The request body as a JSON object (an empty body reads as {}); otherwise answers 400.
std::optional<json> readJsonBody(const httplib::Request& req, httplib::Response& res);

std::string textField(const json& object, const char* key); // a string field, else ""
std::string trimmed(std::string_view text);
std::string lowerCase(std::string_view text);
bool looksLikeEmail(std::string_view email);
int intParam(const httplib::Request& req, const char* name, int fallback, int min, int max);

using RouteHandler = std::function<void(const httplib::Request&, httplib::Response&)>;
using AuthedHandler =
    std::function<void(const httplib::Request&, httplib::Response&, const Principal&)>;

// Runs the handler holding the sandbox's state lock.
httplib::Server::Handler locked(Core& core, RouteHandler handler);
// As locked, after checking the bearer token (401 otherwise).
httplib::Server::Handler authed(Core& core, AuthedHandler handler);

} // namespace vx::sandbox
