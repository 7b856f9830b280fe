#include "ui/core/sync/offline_order.h"
#include "ui/runtime/app.h"
#include "ui/runtime/screen.h"
#include "ui/screens/dev/dev_screens.h"
#include "ui/screens/pos/sale_detail.h"

namespace vx::screens {

using namespace html;

namespace {

// Records a sale on this device whose line and customer have 10,000-character names and opens
// its detail, so that browser tests can check where the page puts its money and actions.
class LongSaleScreen final : public ui::Screen {
public:
  Node render() override {
    return div(cls("column gap-md pad-xl"), style("background:#fff;min-height:100%"),
               p("A sale whose line has a very long title."),
               button(cls("btn btn-primary"), "Show the sale", onClick([this] { spawn(show()); })));
  }

private:
  static std::string record() {
    sync::OfflineOrderInput sale;
    sale.items.emplace_back(std::string(10000, 'M'), 185, 2);
    sale.sellerId = "665000000000000000000001";
    sale.paymentMethod = "cash";
    sync::OfflineCustomer customer;
    customer.name = std::string(10000, 'W');
    sale.customer = customer;
    return sync::createOfflineOrder(sale).orderId;
  }

  ui::Task<void> show() {
    const std::string orderId = record();
    co_await ui::App::current().dialogs().open<bool>(std::make_unique<pos::SaleDetail>(orderId));
  }
};

} // namespace

void defineLongSaleDevRoute(ui::RouteTable& routes) {
  routes.add("(dev)/__dev/long-sale",
             [](const ui::RouteMatch&) { return std::make_unique<LongSaleScreen>(); });
}

} // namespace vx::screens
