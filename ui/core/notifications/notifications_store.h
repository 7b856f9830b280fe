#pragma once

#include "ui/runtime/context.h"
#include "ui/runtime/store.h"
#include "ui/runtime/task.h"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace vx::notifications {

// The business's inbox as far as it is loaded. Items are the backend's records (`_id`, `type`,
// `title`, `body`, `priority`, `is_read`, `read_at`, `created_at`, and optionally `order_id`,
// `product_id`, `action_url`), newest first.
struct NotificationsState {
  nlohmann::json items = nlohmann::json::array();
  std::int64_t unreadCount = 0;
  bool isLoading = false;
  bool isRefreshing = false;
  bool isLoadingMore = false;
  bool hasMore = true;
  std::optional<std::string> error;

  bool operator==(const NotificationsState&) const = default;
};

inline constexpr int kNotificationsPageSize = 30;

// `useNotificationsStore`. Reads report failures in `error`; count refreshes and read marks fail
// silently and keep the local marks. The last answer to arrive sets `unreadCount`. Answers that
// arrive after a reset (sign-out) are dropped.
class NotificationsStore : public ui::Store<NotificationsState> {
public:
  ui::Task<void> refresh();
  ui::Task<void> loadMore();
  ui::Task<void> refreshUnreadCount();
  ui::Task<void> markRead(std::vector<std::string> ids);
  ui::Task<void> markAllRead();
  void reset();

private:
  std::uint64_t generation_ = 0;
};

inline NotificationsStore& useNotificationsStore() {
  return ui::use<NotificationsStore>();
}

// "2025-12-15T11:03:09.000Z": the instant as the backend writes it.
std::string isoTimestamp(std::int64_t epochMillis);

} // namespace vx::notifications
