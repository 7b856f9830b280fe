/*
 * Keeps the inbox as one shared state and fills it from the notifications API. The request
 * coroutines note generation_ before they suspend and compare it when they resume, so an answer
 * meant for a state that reset() has since replaced is discarded. Read marks are applied locally
 * first, and the server's unread count is taken over once its answer arrives. Paging goes back in
 * time, with the created_at of the last loaded item as the cursor.
 */
#include "ui/core/notifications/notifications_store.h"

#include "ui/core/api/api_error.h"
#include "ui/core/api/notifications_api.h"
#include "ui/runtime/loop.h"
#include "ui/runtime/record_text.h"

#include <ctime>
#include <fmt/format.h>

namespace vx::notifications {

using nlohmann::json;

namespace {

json firstPage() {
  return json{{"limit", kNotificationsPageSize}};
}

json pageBefore(const std::string& createdAt) {
  return json{{"limit", kNotificationsPageSize}, {"before", createdAt}};
}

// Without a current loop the time falls back to 0, which prints as 1970-01-01T00:00:00.000Z.
std::string nowIso() {
  ui::Loop* loop = ui::Loop::current();
  return isoTimestamp(loop ? loop->clock().wallNow() : 0);
}

// Marks the item read unless it already is; true when it changed.
bool markItemRead(json& item, const std::string& readAt) {
  if (!item.is_object() || item.value("is_read", false)) return false;
  item["is_read"] = true;
  item["read_at"] = readAt;
  return true;
}

} // namespace

std::string isoTimestamp(std::int64_t ms) {
  // Integer division rounds toward zero, so negative times are shifted by 999 to round down and
  // keep millis within 0 to 999. For -1 this gives second -1 and 999 ms, printed as
  // 1969-12-31T23:59:59.999Z.
  std::time_t seconds = static_cast<std::time_t>(ms >= 0 ? ms / 1000 : (ms - 999) / 1000);
  int millis = static_cast<int>(ms - static_cast<std::int64_t>(seconds) * 1000);
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:03}Z", utc.tm_year + 1900,
                     utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, millis);
}

ui::Task<void> NotificationsStore::refresh() {
  const std::uint64_t generation = generation_;
  set([](NotificationsState& s) {
    // Loaded items stay in place during a refresh; the two flags tell a first load from a reload.
    if (s.items.empty())
      s.isLoading = true;
    else
      s.isRefreshing = true;
    s.error.reset();
  });
  auto page = co_await api::notificationsAPI::list(firstPage());
  // No flag needs clearing here, because reset() has already put back a state with the loading
  // flags off.
  if (generation != generation_) co_return;
  if (!page) {
    std::string text = page.error().message("Failed to load notifications");
    set([&](NotificationsState& s) {
      s.error = text;
      s.isLoading = false;
      s.isRefreshing = false;
    });
    co_return;
  }
  set([&](NotificationsState& s) {
    // The size must be read before the items are moved out below. A full page of 30 means there
    // may be more; if exactly 30 exist, the next loadMore() gets 0 items and turns hasMore off.
    s.hasMore = page->items.size() == static_cast<std::size_t>(kNotificationsPageSize);
    s.items = std::move(page->items);
    s.unreadCount = page->unreadCount;
    s.isLoading = false;
    s.isRefreshing = false;
  });
}

ui::Task<void> NotificationsStore::loadMore() {
  const NotificationsState& now = state();
  // The isLoadingMore check keeps overlapping calls from fetching one page twice and appending it
  // twice. Without items there is no cursor to page from.
  if (now.isLoadingMore || !now.hasMore || now.items.empty()) co_return;
  const std::uint64_t generation = generation_;
  // Copied out before suspending, since the state behind `now` can change while the request runs.
  const std::string before = textOf(now.items.back(), "created_at");
  set([](NotificationsState& s) { s.isLoadingMore = true; });
  auto page = co_await api::notificationsAPI::list(pageBefore(before));
  if (generation != generation_) co_return;
  if (!page) {
    std::string text = page.error().message("Failed to load more");
    set([&](NotificationsState& s) {
      s.error = text;
      s.isLoadingMore = false;
    });
    co_return;
  }
  set([&](NotificationsState& s) {
    s.hasMore = page->items.size() == static_cast<std::size_t>(kNotificationsPageSize);
    for (auto& item : page->items)
      s.items.push_back(std::move(item));
    s.unreadCount = page->unreadCount;
    s.isLoadingMore = false;
  });
}

ui::Task<void> NotificationsStore::refreshUnreadCount() {
  const std::uint64_t generation = generation_;
  auto count = co_await api::notificationsAPI::unreadCount();
  if (!count) co_return; // the next poll tries again
  if (generation != generation_) co_return;
  set([&](NotificationsState& s) { s.unreadCount = *count; });
}

// Ids that match no loaded item are still sent. The unread count is left alone until the answer
// brings the new one.
ui::Task<void> NotificationsStore::markRead(std::vector<std::string> ids) {
  if (ids.empty()) co_return;
  const std::uint64_t generation = generation_;
  const std::string readAt = nowIso();
  set([&](NotificationsState& s) {
    for (auto& item : s.items) {
      const std::string id = textOf(item, "_id");
      if (std::find(ids.begin(), ids.end(), id) != ids.end()) markItemRead(item, readAt);
    }
  });
  auto result = co_await api::notificationsAPI::markRead(ids);
  // On failure the items stay marked here; the backend catches up at the next read.
  if (!result || generation != generation_) co_return;
  set([&](NotificationsState& s) { s.unreadCount = result->unreadCount; });
}

ui::Task<void> NotificationsStore::markAllRead() {
  const std::uint64_t generation = generation_;
  const std::string readAt = nowIso();
  set([&](NotificationsState& s) {
    for (auto& item : s.items)
      markItemRead(item, readAt);
    // Covers unread items that are not loaded too, so zero can stand until the answer's count
    // replaces it.
    s.unreadCount = 0;
  });
  auto result = co_await api::notificationsAPI::markAllRead();
  if (!result || generation != generation_) co_return;
  set([&](NotificationsState& s) { s.unreadCount = result->unreadCount; });
}

void NotificationsStore::reset() {
  // Requests still suspended hold the old number and so drop their answers.
  ++generation_;
  replace(NotificationsState{});
}

} // namespace vx::notifications
