/*
 * Runs the inbox, preference and alert recipient requests and reduces each answer to what the
 * caller needs. Calls whose whole body is the result wrap the client's task in bodyOf or nothing.
 * Those that pick out fields are coroutines, which await the response, return its error unchanged,
 * and only then read the data. Missing counts read as 0 and missing lists as empty.
 */
#include "ui/core/api/notifications_api.h"

#include "ui/core/api/operation_support.h"

namespace vx::api {

using namespace detail;
using ui::Task;

namespace {

// body is a by-value parameter so that the coroutine's frame owns it while the request is pending;
// a reference to the caller's temporary would dangle once markRead returns.
Task<Result<MarkReadResult>> markReadWith(json body) {
  Response response = co_await api().post("/sellers/me/notifications/mark-read", body);
  // The data can be read only on success, so an error has to leave first.
  if (!response) co_return response.error();
  MarkReadResult result;
  result.modified = countField(response->data, "modified");
  result.unreadCount = countField(response->data, "unread_count");
  co_return result;
}

// An empty vector gives an empty ids array, not the form allBody builds, so markRead without ids
// doesn't ask for everything to be marked.
json idsBody(const std::vector<std::string>& ids) {
  return json{{"ids", ids}};
}

json allBody() {
  return json{{"all", true}};
}

} // namespace

// Inbox

Task<Result<NotificationPage>> notificationsAPI::list(Json filters) {
  Response response = co_await api().get("/sellers/me/notifications", filtered(filters));
  if (!response) co_return response.error();
  NotificationPage page;
  page.items = arrayField(response->data, "items");
  page.unreadCount = countField(response->data, "unread_count");
  co_return page;
}

Task<Result<std::int64_t>> notificationsAPI::unreadCount() {
  Response response = co_await api().get("/sellers/me/notifications/unread-count");
  if (!response) co_return response.error();
  co_return countField(response->data, "unread_count");
}

Task<Result<MarkReadResult>> notificationsAPI::markRead(const std::vector<std::string>& ids) {
  return markReadWith(idsBody(ids));
}

Task<Result<MarkReadResult>> notificationsAPI::markAllRead() {
  return markReadWith(allBody());
}

// Preferences

Task<Result<json>> notificationPreferencesAPI::get() {
  return bodyOf(api().get("/sellers/me/notification-preferences"));
}
Task<Result<json>> notificationPreferencesAPI::update(const Json& record) {
  return bodyOf(api().put("/sellers/me/notification-preferences", record));
}
Task<Result<json>> notificationPreferencesAPI::catalog() {
  return bodyOf(api().get("/sellers/me/notification-preferences/events"));
}

// WhatsApp alert recipients

Task<Result<json>> whatsappRecipientsAPI::list() {
  // This is a coroutine, unlike its neighbours, because it returns the items field and not the
  // whole body.
  Response response = co_await api().get("/sellers/me/whatsapp-recipients");
  if (!response) co_return response.error();
  co_return arrayField(response->data, "items");
}
Task<Result<json>> whatsappRecipientsAPI::add(const Json& record) {
  return bodyOf(api().post("/sellers/me/whatsapp-recipients", record));
}
Task<Result<json>> whatsappRecipientsAPI::verify(std::string_view id, std::string_view pin) {
  return bodyOf(
      api().post(fillPath("/sellers/me/whatsapp-recipients/{}/verify", {id}), json{{"pin", pin}}));
}
Task<Result<void>> whatsappRecipientsAPI::resend(std::string_view id) {
  return nothing(api().post(fillPath("/sellers/me/whatsapp-recipients/{}/resend-otp", {id})));
}
Task<Result<json>> whatsappRecipientsAPI::patch(std::string_view id, const Json& record) {
  return bodyOf(api().patch(fillPath("/sellers/me/whatsapp-recipients/{}", {id}), record));
}
Task<Result<void>> whatsappRecipientsAPI::softDelete(std::string_view id) {
  return nothing(api().delete_(fillPath("/sellers/me/whatsapp-recipients/{}", {id})));
}

} // namespace vx::api
