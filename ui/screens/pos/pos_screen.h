#pragma once

#include "ui/runtime/screen.h"
#include "ui/runtime/store.h"
#include "ui/scanning/barcode_scanner.h"
#include "ui/screens/pos/add_dialog.h"
#include "ui/screens/pos/cart.h"
#include "ui/screens/pos/cart_panel.h"
#include "ui/screens/pos/customers_tab.h"
#include "ui/screens/pos/orders_tab.h"
#include "ui/screens/pos/product_grid.h"
#include "ui/screens/pos/scan_toast.h"
#include "ui/screens/pos/sellable_catalogue.h"

#include <string>

namespace vx::pos {

// `(app)/pos`: the till. The sell mode (tiles, search, scans and the cart), the recent sales and
// the customers; the till's branch; kiosk mode, in which it is a customer self-checkout screen
// that resets itself after 90 s without a touch. The cart is this screen's alone: leaving the
// screen loses it.
class PosScreen final : public ui::Screen {
public:
  enum class Mode { Sell, Orders, Customers };

  static constexpr int kWideMinWidth = 900;
  static constexpr int kCartPaneWidth = 340;
  static constexpr int kRailWidth = 88;
  static constexpr ui::Millis kIdleCheckMs = 5000;
  static constexpr ui::Millis kIdleResetMs = 90000;
  static constexpr ui::Millis kExitAnimationMs = 300;

  PosScreen();
  ~PosScreen() override;

  html::Node render() override;
  void onShow() override;
  void onHide() override;
  void retire() override;

  const Cart& cart() const { return cart_; }
  Mode mode() const { return mode_; }

  // A code from the keyboard wedge or the camera.
  void scanned(const std::string& code);

private:
  bool kiosk() const;
  bool wide() const;
  std::string sellerId() const;
  void cartChanged();
  void completeSale();
  void showMode(Mode mode);

  ui::Task<void> pickProduct(std::string productId);
  ui::Task<void> editLine(CartLine line);
  ui::Task<void> pickCustomer();
  ui::Task<void> charge();
  ui::Task<void> scanWithCamera();
  ui::Task<void> openPin(std::string mode);
  ui::Task<void> pickBranch();
  ui::Task<void> leave();

  void startIdleWatch();
  ui::Task<void> idleWatch();
  void idleReset();
  void touched();

  html::Node renderSell(bool wideLayout);
  html::Node renderRail();
  html::Node renderBottomBar();
  html::Node renderKioskHeader();
  html::Node renderFloatingBar();
  html::Node connectionDot() const;
  CartPanelProps cartProps(bool fullView);

  Cart cart_;
  CartPanel panel_;
  SellableCatalogue catalogue_;
  ProductGrid grid_;
  OrdersTab orders_;
  CustomersTab customers_;
  ScanToast toast_;
  scanning::BarcodeScannerState scanner_;

  Mode mode_ = Mode::Sell;
  bool shown_ = false;
  bool cartView_ = false;
  bool exiting_ = false;
  bool paymentInFlight_ = false;
  bool idleWatching_ = false;
  ui::Millis lastTouch_ = 0;

  ui::Subscription pointerPresses_;
  ui::Subscription kioskChanges_;
  ui::Subscription sellerChanges_;
  ui::Subscription productChanges_; // keeps catalogue_ on the synced products table
  ui::Scope idle_;
};

} // namespace vx::pos
