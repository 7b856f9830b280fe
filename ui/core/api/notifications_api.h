#pragma once

#include "ui/core/api/api_response.h"
#include "ui/runtime/task.h"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace vx::api {

// The inbox, notification preferences and WhatsApp alert recipients. These groups resolve with
// the body (or the value named), not the response.

struct NotificationPage {
  NotificationPage() {}
  nlohmann::json items = nlohmann::json::array(); // empty when absent
  std::int64_t unreadCount = 0;                   // 0 when absent
};

struct MarkReadResult {
  std::int64_t modified = 0;
  std::int64_t unreadCount = 0;
};

namespace notificationsAPI {
using Json = nlohmann::json;
ui::Task<Result<NotificationPage>> list(Json filters = Json::object());
ui::Task<Result<std::int64_t>> unreadCount();
ui::Task<Result<MarkReadResult>> markRead(const std::vector<std::string>& ids);
ui::Task<Result<MarkReadResult>> markAllRead(); // sends `all` true
} // namespace notificationsAPI

namespace notificationPreferencesAPI {
using Json = nlohmann::json;
ui::Task<Result<Json>> get();
ui::Task<Result<Json>> update(const Json& record);
ui::Task<Result<Json>> catalog();
} // namespace notificationPreferencesAPI

namespace whatsappRecipientsAPI {
using Json = nlohmann::json;
ui::Task<Result<Json>> list(); // the body's `items`, or an empty list
ui::Task<Result<Json>> add(const Json& record);
ui::Task<Result<Json>> verify(std::string_view id, std::string_view pin);
ui::Task<Result<void>> resend(std::string_view id);
ui::Task<Result<Json>> patch(std::string_view id, const Json& record);
ui::Task<Result<void>> softDelete(std::string_view id);
} // namespace whatsappRecipientsAPI

} // namespace vx::api
