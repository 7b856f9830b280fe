#pragma once

#include "ui/runtime/screen.h"

#include <nlohmann/json.hpp>
#include <string>

namespace vx::notifications {

enum class InboxFilter { All, Unread, Orders, Payments, Products };

// Whether an inbox item passes the filter and the search (the trimmed query in its title or
// body, ignoring case).
bool passesInboxFilter(const nlohmann::json& item, InboxFilter filter, const std::string& query);

// `(app)/notifications`: the business's inbox.
class NotificationsScreen final : public ui::Screen {
public:
  html::Node render() override;
  void onShow() override;

private:
  html::Node row(const nlohmann::json& item, std::int64_t now);
  html::Node emptyState() const;
  void open(const nlohmann::json& item);

  bool opened_ = false;
  std::string query_;
  InboxFilter filter_ = InboxFilter::All;
};

} // namespace vx::notifications
