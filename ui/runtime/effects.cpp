/*
 * Turns calls from interface code into JSON messages for the page and turns the replies into plain
 * results. Operations with no result send their message with an empty resolver and return at once.
 * The others pass through request(), which waits for the reply, and a small coroutine that reduces
 * it to a bool, a string or a SaveOutcome.
 */
#include "ui/runtime/effects.h"

#include "ui/runtime/app.h"
#include "ui/runtime/base64.h"
#include "ui/runtime/record_text.h"

#include <cctype>

namespace vx::ui {

using nlohmann::json;

// The public operations build their message in plain functions and hand it to one of three
// coroutines: g++ 12 rejects braced lists of string literals inside coroutine bodies.
namespace {

json effectOf(const char* kind, std::initializer_list<std::pair<const char*, json>> fields = {}) {
  json e = json::object();
  e["kind"] = kind;
  for (const auto& [key, value] : fields)
    e[key] = value;
  return e;
}

// A reply without "ok" counts as a failure.
bool okOf(const json& result) {
  return result.value("ok", false);
}

// The fallback also covers a value that is present but not a string.
std::string valueOf(const json& result, const std::string& fallback) {
  auto it = result.find("value");
  return it != result.end() && it->is_string() ? it->get<std::string>() : fallback;
}

} // namespace

bool Effects::isExternalUrlAllowed(std::string_view url) {
  const std::string lower = lowered(url);
  for (std::string_view scheme : {"https://", "http://", "mailto:", "tel:", "whatsapp:"}) {
    // The match is anchored at the start, and something must follow the scheme: "tel:" alone is
    // refused, "tel:1" is accepted.
    if (lower.rfind(scheme, 0) == 0) return lower.size() > scheme.size();
  }
  return false;
}

Task<json> Effects::request(json effect) {
  // Lives in this coroutine's frame, so it lasts until the reply has been taken.
  Completion<json> answer;
  app_.sendEffect(std::move(effect), answer.resolver());
  co_return co_await answer;
}

namespace {
// Takes the request by value, so this frame keeps the inner task alive while it waits.
Task<bool> askOk(Task<json> request) {
  json result = co_await request;
  co_return okOf(result);
}
Task<std::string> askValue(Task<json> request, std::string fallback) {
  json result = co_await request;
  co_return valueOf(result, fallback);
}
// Gives openExternal, which is not a coroutine itself, a task to return when it sends nothing.
Task<bool> refused() {
  co_return false;
}
Task<SaveOutcome> askSave(Task<json> request) {
  json result = co_await request;
  std::string value = valueOf(result, "");
  if (value == "saved") co_return SaveOutcome::Saved;
  if (value == "cancelled") co_return SaveOutcome::Cancelled;
  // Anything other than the two known words, including a reply with no value, is a failure.
  co_return SaveOutcome::Failed;
}
} // namespace

void Effects::focus(std::string selector) {
  app_.sendEffect(effectOf("focus", {{"selector", std::move(selector)}}), {});
}

void Effects::edit(std::string selector, std::string command, std::string value) {
  app_.sendEffect(effectOf("edit", {{"selector", std::move(selector)},
                                    {"command", std::move(command)},
                                    {"value", std::move(value)}}),
                  {});
}

void Effects::blur() {
  app_.sendEffect(effectOf("blur"), {});
}

void Effects::scrollTo(std::string selector, double top) {
  app_.sendEffect(effectOf("scrollTo", {{"selector", std::move(selector)}, {"top", top}}), {});
}

void Effects::playSound(std::string name, double volume) {
  app_.sendEffect(effectOf("sound", {{"name", std::move(name)}, {"volume", volume}}), {});
}

void Effects::playTone(double frequencyHz, double gain, int durationMs) {
  app_.sendEffect(
      effectOf("tone", {{"frequency", frequencyHz}, {"gain", gain}, {"durationMs", durationMs}}),
      {});
}

Task<bool> Effects::copyText(std::string text) {
  return askOk(request(effectOf("copy", {{"text", std::move(text)}})));
}

Task<bool> Effects::openExternal(std::string url) {
  // Checked before the url is moved into the message, so a refused one causes no effect at all.
  if (!isExternalUrlAllowed(url)) return refused();
  return askOk(request(effectOf("open", {{"url", std::move(url)}})));
}

// File bytes can be anything, while JSON strings must be valid UTF-8, so they travel as base64 at
// four characters for every three bytes.
Task<SaveOutcome> Effects::saveFile(std::string name, std::string mime, std::string bytes) {
  return askSave(request(effectOf(
      "save",
      {{"name", std::move(name)}, {"mime", std::move(mime)}, {"base64", base64Encode(bytes)}})));
}

Task<bool> Effects::printDocument(std::string documentHtml, std::string paper) {
  return askOk(
      request(effectOf("print", {{"html", std::move(documentHtml)}, {"paper", std::move(paper)}})));
}

Task<bool> Effects::notify(std::string title, std::string body) {
  return askOk(
      request(effectOf("notify", {{"title", std::move(title)}, {"body", std::move(body)}})));
}

Task<std::string> Effects::notificationPermission() {
  // Without a string in the reply the permission is reported as "default".
  return askValue(request(effectOf("notifyPermission")), "default");
}

Task<std::string> Effects::requestNotificationPermission() {
  return askValue(request(effectOf("notifyRequest")), "default");
}

Task<std::string> Effects::camera(bool on) {
  // The fallback follows the request: a missing value means "error" when turning the camera on and
  // "stopped" when turning it off.
  return askValue(request(effectOf("camera", {{"on", on}})), on ? "error" : "stopped");
}

} // namespace vx::ui
