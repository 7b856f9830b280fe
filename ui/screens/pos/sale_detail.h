#pragma once

#include "ui/runtime/dialogs.h"
#include "ui/runtime/scope.h"

#include <string>

namespace vx::pos {

// One recent sale, following its live row in the synced `orders` table while open (the backend's
// number replaces the "OFF-" one once it syncs).
class SaleDetail final : public ui::Sheet<bool> {
public:
  explicit SaleDetail(std::string orderId) : orderId_(std::move(orderId)) {}
  html::Node render() override;

private:
  ui::Task<void> copyLink(std::string url);
  ui::Task<void> openLink(std::string url);
  std::string orderId_;
  bool copied_ = false;
  ui::Scope copyScope_;
};

} // namespace vx::pos
