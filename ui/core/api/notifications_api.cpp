#include "ui/core/api/notifications_api.h"

#include "ui/core/api/operation_support.h"

namespace vx::api {

using namespace detail;
using ui::Task;

namespace {

Task<MarkReadResult> markReadWith(json body) {
  ApiResponse response = co_await api().post("/sellers/me/notifications/mark-read", body);
  MarkReadResult result;
  result.modified = countField(response.data, "modified");
  result.unreadCount = countField(response.data, "unread_count");
  co_return result;
}

json idsBody(const std::vector<std::string>& ids) {
  return json{{"ids", ids}};
}

json allBody() {
  return json{{"all", true}};
}

} // namespace

// Inbox

Task<NotificationPage> notificationsAPI::list(Json filters) {
  ApiResponse response = co_await api().get("/sellers/me/notifications", filtered(filters));
  NotificationPage page;
  page.items = arrayField(response.data, "items");
  page.unreadCount = countField(response.data, "unread_count");
  co_return page;
}

Task<std::int64_t> notificationsAPI::unreadCount() {
  ApiResponse response = co_await api().get("/sellers/me/notifications/unread-count");
  co_return countField(response.data, "unread_count");
}

Task<MarkReadResult> notificationsAPI::markRead(const std::vector<std::string>& ids) {
  return markReadWith(idsBody(ids));
}

Task<MarkReadResult> notificationsAPI::markAllRead() {
  return markReadWith(allBody());
}

// Preferences

Task<json> notificationPreferencesAPI::get() {
  return bodyOf(api().get("/sellers/me/notification-preferences"));
}
Task<json> notificationPreferencesAPI::update(const Json& record) {
  return bodyOf(api().put("/sellers/me/notification-preferences", record));
}
Task<json> notificationPreferencesAPI::catalog() {
  return bodyOf(api().get("/sellers/me/notification-preferences/events"));
}

// WhatsApp alert recipients

Task<json> whatsappRecipientsAPI::list() {
  ApiResponse response = co_await api().get("/sellers/me/whatsapp-recipients");
  co_return arrayField(response.data, "items");
}
Task<json> whatsappRecipientsAPI::add(const Json& record) {
  return bodyOf(api().post("/sellers/me/whatsapp-recipients", record));
}
Task<json> whatsappRecipientsAPI::verify(std::string_view id, std::string_view pin) {
  return bodyOf(
      api().post(fillPath("/sellers/me/whatsapp-recipients/{}/verify", {id}), json{{"pin", pin}}));
}
Task<void> whatsappRecipientsAPI::resend(std::string_view id) {
  return nothing(api().post(fillPath("/sellers/me/whatsapp-recipients/{}/resend-otp", {id})));
}
Task<json> whatsappRecipientsAPI::patch(std::string_view id, const Json& record) {
  return bodyOf(api().patch(fillPath("/sellers/me/whatsapp-recipients/{}", {id}), record));
}
Task<void> whatsappRecipientsAPI::softDelete(std::string_view id) {
  return nothing(api().delete_(fillPath("/sellers/me/whatsapp-recipients/{}", {id})));
}

} // namespace vx::api
