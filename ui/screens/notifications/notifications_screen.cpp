/*
 * Draws the inbox from the shared notifications store, which holds the items, the unread count,
 * the loading flags and the error. The screen itself keeps only the chosen filter, the query and
 * whether it has been shown. The first show starts a refresh; render then walks the loaded items
 * in store order, drops those that fail the filter or search, and adds a heading where the day
 * group changes. A click on a row goes through open, which marks the item read and may then
 * navigate.
 */
#include "ui/screens/notifications/notifications_screen.h"

#include "ui/core/money/intl.h"
#include "ui/core/notifications/deep_link.h"
#include "ui/core/notifications/notification_time.h"
#include "ui/core/notifications/notifications_store.h"
#include "ui/runtime/app.h"
#include "ui/runtime/record_text.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace vx::notifications {

using namespace html;
using nlohmann::json;

namespace {

bool hasText(const json& item, const char* key) {
  return !textOf(item, key).empty();
}

// Exact matches only: a new payment type has to be added here to get the cash icon and to appear
// under Payments.
bool isPaymentType(const std::string& type) {
  return type == "payout" || type == "payout_sent" || type == "card_settled" || type == "c2b";
}

// An order_id alone is enough, so a "payout" carrying one passes both the Orders and the Payments
// filter.
bool isOrderItem(const json& item) {
  return textOf(item, "type") == "order_update" || hasText(item, "order_id");
}

bool isProductItem(const json& item) {
  return textOf(item, "type") == "product" || hasText(item, "product_id");
}

// A missing is_read counts as unread, while a value that is not an object never does.
bool isUnread(const json& item) {
  return item.is_object() && !item.value("is_read", false);
}

// The order of the tests decides ties: a "payout" with an order_id gets the cash icon, not the
// receipt.
std::string iconFor(const json& item) {
  const std::string type = textOf(item, "type");
  if (isPaymentType(type)) return "cash-outline";
  if (isOrderItem(item)) return "receipt-outline";
  if (isProductItem(item)) return "pricetag-outline";
  return "notifications-outline";
}

struct FilterChip {
  InboxFilter filter;
  const char* label;
};
// Chips are drawn in this order. A new InboxFilter value needs an entry here to be selectable and
// a case in passesInboxFilter, without which it would filter like All.
constexpr std::array kFilters{
    FilterChip{InboxFilter::All, "All"},           FilterChip{InboxFilter::Unread, "Unread"},
    FilterChip{InboxFilter::Orders, "Orders"},     FilterChip{InboxFilter::Payments, "Payments"},
    FilterChip{InboxFilter::Products, "Products"},
};

} // namespace

bool passesInboxFilter(const json& item, InboxFilter filter, const std::string& query) {
  switch (filter) {
  case InboxFilter::All:
    break;
  case InboxFilter::Unread:
    if (!isUnread(item)) return false;
    break;
  case InboxFilter::Orders:
    if (!isOrderItem(item)) return false;
    break;
  case InboxFilter::Payments:
    if (!isPaymentType(textOf(item, "type"))) return false;
    break;
  case InboxFilter::Products:
    if (!isProductItem(item)) return false;
    break;
  }
  // Title and body are searched separately, so a phrase cannot match across the two. A blank query
  // lets through whatever the filter accepted.
  const std::string q = lowered(trimmed(query));
  if (q.empty()) return true;
  return lowered(textOf(item, "title")).find(q) != std::string::npos ||
         lowered(textOf(item, "body")).find(q) != std::string::npos;
}

void NotificationsScreen::onShow() {
  // Later shows of the same screen object keep the list as it is instead of refreshing again.
  if (opened_) return;
  opened_ = true;
  spawn(useNotificationsStore().refresh());
}

void NotificationsScreen::open(const json& item) {
  auto& store = useNotificationsStore();
  // The mark is spawned, not awaited, so navigation does not wait for the backend's answer. An
  // item already read sends nothing.
  if (isUnread(item)) {
    std::vector<std::string> ids{textOf(item, "_id")};
    spawn(store.markRead(std::move(ids)));
  }
  const std::string action = trimmed(textOf(item, "action_url"));
  // Only a route of this app is followed; the address comes from the backend.
  if (!action.empty() && isInternalRoute(action)) ui::App::current().router().push(action);
}

Node NotificationsScreen::row(const json& item, std::int64_t now) {
  const std::string priority = textOf(item, "priority");
  Node badge;
  if (priority == "urgent")
    badge = span(cls("pill pill-error"), "Urgent");
  else if (priority == "high")
    badge = span(cls("pill pill-warning"), "Priority");
  const bool unread = isUnread(item);
  // The click handler captures a copy of the item, so it stays valid if the store replaces its
  // list before the click; open then sees is_read as it was when the row was drawn.
  return button(
      cls(unread ? "notif-row notif-unread" : "notif-row"),
      div(cls("notif-icon"), iconNode(iconFor(item))),
      div(cls("column grow gap-2xs"),
          div(cls("row gap-sm"),
              strong(cls("notif-title truncate"), title(textOf(item, "title")),
                     textOf(item, "title")),
              std::move(badge)),
          p(cls("notif-body muted clamp-3"), title(textOf(item, "body")), textOf(item, "body"))),
      div(cls("column align-end gap-xs shrink-0"),
          span(cls("notif-age subtle text-xs"), ageText(textOf(item, "created_at"), now)),
          when(unread, span(cls("notif-dot"), role("img"), ariaLabel("Unread")))),
      onClick([this, item] { open(item); }));
}

Node NotificationsScreen::emptyState() const {
  const auto& s = useNotificationsStore().state();
  const char* title = "No results";
  const char* text = "Try a different filter or clear your search.";
  // The empty store is tested first, whatever the filter. "All caught up" needs the Unread filter
  // with a blank query; Unread with "zebra" typed gives "No results".
  if (s.items.empty()) {
    title = "No notifications yet";
    text = "Order updates and payment activity will appear here as they happen.";
  } else if (filter_ == InboxFilter::Unread && trimmed(query_).empty()) {
    title = "You’re all caught up";
    text = "There are no unread notifications right now.";
  }
  return div(cls("notif-empty column center gap-sm"), iconNode("notifications-outline", "icon-xl"),
             h3(title), p(cls("muted"), text));
}

Node NotificationsScreen::render() {
  auto& store = useNotificationsStore();
  const auto& s = store.state();
  // Read once, so that the ages and day groups in one render agree.
  const std::int64_t now = ui::App::current().loop().clock().wallNow();

  Node chips = div(cls("row gap-xs wrap"), role("tablist"), ariaLabel("Filter notifications"));
  for (const auto& chip : kFilters) {
    const bool on = chip.filter == filter_;
    chips.append(button(cls(on ? "chip chip-on" : "chip"), role("tab"),
                        attr("aria-selected", on ? "true" : "false"), chip.label,
                        onClick([this, f = chip.filter] { filter_ = f; })));
  }

  Node list = div(cls("notif-list column scroll grow"),
                  onNearEnd([this] { spawn(useNotificationsStore().loadMore()); }));
  bool any = false;
  bool anyUnread = false;
  // The group of the last heading added. Only neighbouring rows are compared, so one heading per
  // day relies on the store keeping items in time order.
  std::optional<DayGroup> group;
  for (const auto& item : s.items) {
    // Taken before the filter, so "Mark all as read" depends on all loaded items and not just the
    // visible ones.
    anyUnread = anyUnread || isUnread(item);
    if (!passesInboxFilter(item, filter_, query_)) continue;
    any = true;
    auto created = money::parseIsoTimestamp(textOf(item, "created_at"));
    // An item whose created_at cannot be parsed is still listed, under Earlier.
    DayGroup g = created ? dayGroupOf(*created, now) : DayGroup::Earlier;
    if (!group || *group != g) {
      group = g;
      list.append(h4(cls("notif-group subtle text-xs"), dayGroupLabel(g)));
    }
    list.append(row(item, now));
  }
  // The large spinner shows only while there is nothing to display; a refresh over loaded items
  // leaves the rows in place.
  if (s.isLoading && s.items.empty()) {
    list.append(div(cls("row center pad-2xl"),
                    span(cls("spinner"), role("status"), ariaLabel("Loading notifications"))));
  } else if (!any) {
    list.append(emptyState());
  }
  if (s.isLoadingMore) list.append(div(cls("row center pad-lg"), span(cls("spinner spinner-sm"))));

  // The button is enabled by either the store's count or an unread loaded item, as the two can
  // differ. The error uses value_or because the banner's arguments are evaluated even when there
  // is no error.
  return div(cls("notif-screen column gap-md"),
             div(cls("row between gap-md"), h1("Notifications"),
                 button(cls("btn btn-secondary btn-sm"), disabled(s.unreadCount == 0 && !anyUnread),
                        "Mark all as read",
                        onClick([this] { spawn(useNotificationsStore().markAllRead()); }))),
             input(cls("input"), type("search"), placeholder("Search notifications"),
                   ariaLabel("Search notifications"), value(query_),
                   onInput([this](const Event& e) { query_ = e.value; })),
             std::move(chips),
             when(s.error.has_value(),
                  div(cls("banner banner-error"), role("alert"), s.error.value_or(""))),
             std::move(list));
}

} // namespace vx::notifications
