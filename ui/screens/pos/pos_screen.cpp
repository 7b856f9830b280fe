/*
 * Runs the till from one cart and a handful of view flags. The constructor hydrates the stores,
 * fills the catalogue, then subscribes to changes. Tiles, wedge scans and camera scans all end in
 * cart_, either at once or through a dialog awaited in a spawned coroutine, and a dialog closed
 * without an answer adds nothing. Charging hands a copy of the cart to the tender sheet, and a
 * finished sale empties the till for the next one. In kiosk mode a polling task watches the last
 * touch and wipes the screen when it is too old. render() builds the whole page from this state,
 * choosing the wide or the narrow layout.
 */
#include "ui/screens/pos/pos_screen.h"

#include "ui/core/kiosk/kiosk_store.h"
#include "ui/core/kiosk/kiosk_theme.h"
#include "ui/core/session/auth_store.h"
#include "ui/core/sync/sync_status.h"
#include "ui/core/sync/sync_tables.h"
#include "ui/printing/printer_store.h"
#include "ui/runtime/app.h"
#include "ui/scanning/camera_scanner_modal.h"
#include "ui/scanning/find_by_code.h"
#include "ui/screens/kiosk/kiosk_pin_modal.h"
#include "ui/screens/pos/branch_picker.h"
#include "ui/screens/pos/cart_money.h"
#include "ui/screens/pos/catalogue.h"
#include "ui/screens/pos/customer_picker.h"
#include "ui/screens/pos/tender_entry.h"
#include "ui/screens/pos/till_location.h"

namespace vx::pos {

using namespace html;
using nlohmann::json;

namespace {

ui::App& app() {
  return ui::App::current();
}

// Keeps the badge to three characters: 99 shows as "99", 100 as "99+".
std::string badgeText(int count) {
  return count > 99 ? std::string("99+") : std::to_string(count);
}

// Every dialog and sheet over the till, closed as if dismissed: their awaiting tasks get their
// "closed" answer and end.
void closeAllDialogs() {
  auto& dialogs = app().dialogs();
  // Works from the top down and reads top() afresh on each pass, so the loop ends when the last
  // dialog has been removed.
  while (!dialogs.empty()) {
    ui::Dialog* top = dialogs.top();
    top->dismiss();
    dialogs.remove(top);
  }
}

// Built outside the coroutine that asks it: g++ 12 mishandles temporaries in a co_await's
// operand.
ui::ConfirmOptions leaveQuestion(int count) {
  // The count is of units, not lines: 1 gives "The item in the cart will be dropped.", one line of
  // 3 gives "The 3 items in the cart will be dropped."
  std::string what =
      count == 1 ? std::string("The item") : "The " + std::to_string(count) + " items";
  return ui::ConfirmOptions("Leave the till?", what + " in the cart will be dropped.", "Leave",
                            "Stay", true);
}

} // namespace

// cart_ is declared before panel_ in the class, so it is already constructed when the panel
// receives it. Keep that order.
PosScreen::PosScreen() : panel_(cart_, [this] { cartChanged(); }) {
  useTillLocation().hydrate();
  printer::usePrinterStore().hydrate();
  auto& kioskStore = kiosk::useKioskStore();
  kioskStore.hydrate();
  // The kiosk listener below reacts to changes only, so a kiosk that is already active when the
  // till opens needs its theme loaded here.
  if (kioskStore.state().active) kiosk::useKioskTheme().hydrate();
  grid_.setSeller(sellerId());
  // The catalogue follows the synced products table here, not in render(): render only reads.
  // It takes the snapshot itself, not useSyncedTable's rows: the till sorts by title, so the
  // table's own newest-first order would be a wasted sort of every product.
  sync::hydrateAll();
  auto& products = sync::getTableStore("products");
  // The first fill is done by hand, because the subscription reports later changes and not the
  // rows already there.
  catalogue_.update(products.getSnapshot());

  // The subscriptions are members, ended at retire: their listeners never outlive the screen.
  productChanges_ = products.subscribe(
      [this] { catalogue_.update(sync::getTableStore("products").getSnapshot()); });
  pointerPresses_ =
      app().page().subscribe([this](const ui::PageState& next, const ui::PageState& previous) {
        // The page state also carries the window's size, so a resize arrives here too. Comparing
        // the press counter keeps such changes from counting as a customer's touch.
        if (next.pointerPresses != previous.pointerPresses) touched();
      });
  kioskChanges_ = kioskStore.subscribe(
      [this](const kiosk::KioskState& next, const kiosk::KioskState& previous) {
        // Switching kiosk mode off needs no work here: idleWatch() checks the mode itself and ends
        // at its next wake-up.
        if (next.active == previous.active) return;
        if (next.active) {
          kiosk::useKioskTheme().hydrate();
          // A kiosk has no rail or bottom bar to leave Orders or Customers with, so it starts in
          // the sell mode.
          mode_ = Mode::Sell;
          startIdleWatch();
        }
      });
  sellerChanges_ = session::useAuthStore().subscribe(
      [this](const session::AuthState& next, const session::AuthState& previous) {
        if (next.seller != previous.seller) grid_.setSeller(sellerId());
      });
}

PosScreen::~PosScreen() = default;

bool PosScreen::kiosk() const {
  return kiosk::useKioskStore().state().active;
}

bool PosScreen::wide() const {
  return app().page().state().width >= kWideMinWidth;
}

// Prefers "_id" and falls back to "id" when that is empty. The result is empty if the seller has
// neither.
std::string PosScreen::sellerId() const {
  const json& seller = session::useAuthStore().state().seller;
  std::string id = displayTextOf(seller, "_id");
  return id.empty() ? displayTextOf(seller, "id") : id;
}

void PosScreen::onShow() {
  shown_ = true;
  startIdleWatch();
}

void PosScreen::onHide() {
  shown_ = false;
  idle_.cancel();
  // The flag is cleared here because a cancelled watch does not get to its own last line. Left
  // true, it would make startIdleWatch() return early at the next onShow(), and the kiosk would no
  // longer reset.
  idleWatching_ = false;
}

void PosScreen::retire() {
  // The idle watch reads this screen's members after each wait, so it is stopped together with the
  // listeners, before the base class retires.
  idle_.cancel();
  productChanges_.reset();
  pointerPresses_.reset();
  kioskChanges_.reset();
  sellerChanges_.reset();
  ui::Screen::retire();
}

void PosScreen::cartChanged() {
  panel_.cartChanged();
}

void PosScreen::showMode(Mode mode) {
  mode_ = kiosk() ? Mode::Sell : mode;
}

// Runs once the tender sheet has returned a sale. It clears the panel's entry along with the cart,
// so that nothing typed for this customer carries over to the next.
void PosScreen::completeSale() {
  cart_.reset();
  panel_.resetEntry();
  cartView_ = false;
  paymentInFlight_ = false;
  mode_ = Mode::Sell;
}

// --- adding

void PosScreen::scanned(const std::string& raw) {
  // Spaces around a code would spoil the lookup: " 4006381333931 " is searched, and shown if
  // unknown, as "4006381333931".
  const std::string code = trimmed(raw);
  auto match = catalogue_.find(code);
  if (!match) {
    toast_.show(false, "Unknown code", code);
    return;
  }
  const json& product = match->product;
  std::optional<json> variant = match->variant;
  if (!variant) {
    // The code named the product but no variant. One active variant is taken without asking,
    // several open the add dialog, and with none the product itself becomes the line.
    auto active = activeVariants(product);
    if (active.size() == 1) {
      variant = active.front();
    } else if (active.size() > 1) {
      mode_ = Mode::Sell;
      toast_.show(true, "Choose variant", displayTextOf(product, "title"));
      spawn(pickProduct(displayTextOf(product, "_id")));
      return;
    }
  }
  CartLine line = lineFor(product, variant ? &*variant : nullptr);
  const std::string detail =
      line.variant_name ? *line.variant_name + "  " + fmtMoney(line.price) : fmtMoney(line.price);
  // A scan adds one unit to what the cart holds, unlike the dialog, which sets the quantity:
  // scanning an item already at 2 makes it 3.
  cart_.addUnit(line);
  cartChanged();
  mode_ = Mode::Sell;
  toast_.show(true, line.title, detail);
}

// The id is taken by value because the coroutine outlives the call that spawned it, and a
// reference could dangle across the co_await.
ui::Task<void> PosScreen::pickProduct(std::string productId) {
  auto row = catalogue_.byId(productId);
  if (!row) co_return;
  // The dialog gets its own copy of the product, since a sync may update the catalogue while the
  // dialog is open.
  json product = *row;
  auto result = co_await openAddDialog(std::move(product), std::nullopt);
  if (!result) co_return;
  // put() sets a line's quantity instead of adding to it: confirming 1 twice for the same product
  // leaves one line of 1, and confirming 2 then makes it 2.
  for (auto& line : result->lines)
    cart_.put(std::move(line));
  cartChanged();
}

// The line is a copy, so its key still finds the line to change after the dialog has closed, even
// if another variant was chosen. A product that has left the catalogue opens no dialog.
ui::Task<void> PosScreen::editLine(CartLine line) {
  auto row = catalogue_.byId(line.product_id);
  if (!row) co_return;
  cartView_ = false;
  json product = *row;
  std::optional<CartLine> editing = line;
  auto result = co_await openAddDialog(std::move(product), std::move(editing));
  if (!result) co_return;
  // Removal is checked first. Otherwise the first returned line takes the old one's place, and if
  // its variant is already in the cart on another line, the two end as one.
  if (result->removed)
    cart_.remove(line.key);
  else if (!result->lines.empty())
    cart_.replace(line.key, result->lines.front());
  cartChanged();
}

ui::Task<void> PosScreen::pickCustomer() {
  auto answer = co_await openCustomerPicker(cart_.customer);
  // Closing the picker without an answer keeps the customer already on the sale.
  if (!answer) co_return;
  cart_.customer = *answer;
}

ui::Task<void> PosScreen::scanWithCamera() {
  auto code = co_await scanning::scanWithCamera();
  // Camera codes take the same path as the wedge's, with the same toasts and variant question.
  if (code) scanned(*code);
}

// --- charging

ui::Task<void> PosScreen::charge() {
  if (cart_.empty()) co_return;
  TenderRequest request;
  request.cart = cart_;
  request.sellerId = sellerId();
  request.seller = session::useAuthStore().state().seller;
  request.kiosk = kiosk();
  request.till = useTillLocation().state().location;
  // The sheet's callbacks hold a weak reference, because they may be called when the screen is
  // already gone. The start of a payment also counts as a touch.
  request.onPaymentInFlight = [self = weakRef(this)](bool inFlight) {
    PosScreen* screen = self.get();
    if (!screen) return;
    screen->paymentInFlight_ = inFlight;
    if (inFlight) screen->lastTouch_ = app().loop().now();
  };
  // A prompt or card payment left unpaid stays with this cart for its next charge.
  request.onPendingChange = [self = weakRef(this)](std::optional<PendingCharge> pending) {
    if (auto* screen = self.get()) screen->cart_.pending = std::move(pending);
  };
  auto sale = co_await openTenderSheet(std::move(request));
  // Cleared however the sheet was closed: a flag left true would hold off the kiosk's idle reset
  // for good.
  paymentInFlight_ = false;
  if (sale) completeSale();
}

// --- kiosk

ui::Task<void> PosScreen::openPin(std::string mode) {
  // The modal's result is not read here. A change of kiosk mode comes back through the kiosk
  // store's subscription.
  co_await kiosk::openKioskPinModal(std::move(mode));
}

void PosScreen::touched() {
  lastTouch_ = app().loop().now();
}

void PosScreen::startIdleWatch() {
  // Both onShow() and the activation of kiosk mode call this, in either order, so idleWatching_
  // keeps a second loop from starting beside the first.
  if (!shown_ || !kiosk() || idleWatching_) return;
  idleWatching_ = true;
  // Counting starts now; an old value, or the initial 0, could otherwise trigger a reset at the
  // first check.
  lastTouch_ = app().loop().now();
  idle_.spawn(idleWatch());
}

ui::Task<void> PosScreen::idleWatch() {
  while (shown_ && kiosk()) {
    co_await ui::delay(kIdleCheckMs);
    // The screen may have been hidden or the kiosk unlocked during the wait, so both are checked
    // again before anything is reset.
    if (!shown_ || !kiosk()) break;
    const ui::Millis now = app().loop().now();
    if (paymentInFlight_) {
      lastTouch_ = now; // a payment the customer is finishing is no reason to give up on them
      continue;
    }
    // The age is looked at every 5 s, so a reset comes 90 to 95 s after the last touch. With
    // checks at 5, 10, 15 s and a touch at 2 s, the check at 90 s sees 88 s and waits; the one at
    // 95 s sees 93 s and resets.
    if (now - lastTouch_ >= kIdleResetMs) {
      idleReset();
      // Without this an untouched kiosk would reset again at every 5 s check instead of after
      // another 90 s.
      lastTouch_ = now;
    }
  }
  idleWatching_ = false;
}

void PosScreen::idleReset() {
  // Dialogs go first: an add dialog left open could still put the previous customer's lines into
  // the emptied cart.
  closeAllDialogs();
  cart_.reset();
  panel_.resetEntry();
  cartView_ = false;
  mode_ = Mode::Sell;
  toast_.hide();
}

ui::Task<void> PosScreen::pickBranch() {
  auto& till = useTillLocation();
  auto picker = std::make_unique<BranchPicker>(till.state().locations, till.state().location);
  auto chosen = co_await app().dialogs().open<TillLocation>(std::move(picker));
  if (chosen) useTillLocation().select(*chosen);
}

ui::Task<void> PosScreen::leave() {
  // A second press on Exit during the 300 ms animation does nothing, so the router is not sent
  // back twice.
  if (exiting_) co_return;
  // Nothing of the cart outlives the till: leaving with lines in it asks first.
  if (!cart_.empty()) {
    ui::ConfirmOptions question = leaveQuestion(cart_.totals().count);
    const bool leaveAnyway = co_await app().dialogs().confirm(std::move(question));
    if (!leaveAnyway) co_return;
  }
  // Set only after the question is answered, as it starts the exit styling and switches the wedge
  // off in render().
  exiting_ = true;
  co_await ui::delay(kExitAnimationMs);
  auto& router = app().router();
  // A till opened with no page before it has nothing to go back to, so it goes to the tabs
  // instead.
  if (router.canGoBack())
    router.back();
  else
    router.reset("/(app)/(tabs)");
}

// --- rendering

Node PosScreen::connectionDot() const {
  const auto& status = sync::useSyncStatus();
  // Forced offline wins over the real connection: the dot says "Offline mode" even while the
  // network is up.
  const char* state = status.forcedOffline ? "forced" : status.online ? "online" : "offline";
  const char* label = status.forcedOffline ? "Offline mode" : status.online ? "Online" : "Offline";
  return span(cls(std::string("pos-dot pos-dot-") + state), role("img"), ariaLabel(label));
}

CartPanelProps PosScreen::cartProps(bool fullView) {
  CartPanelProps p;
  p.kiosk = kiosk();
  const auto& status = sync::useSyncStatus();
  // The panel is told it is offline in forced offline mode too, whatever the connection.
  p.online = status.online && !status.forcedOffline;
  p.fullView = fullView;
  p.seller = session::useAuthStore().state().seller;
  // The panel passes a reference, but editLine() takes its line by value, so the spawned task owns
  // its copy.
  p.onEditLine = [this](const CartLine& line) { spawn(editLine(line)); };
  p.onPickCustomer = [this] { spawn(pickCustomer()); };
  p.onClearCustomer = [this] { cart_.customer.reset(); };
  p.onCharge = [this] { spawn(charge()); };
  p.onClear = [this] {
    cart_.clear();
    panel_.resetEntry();
  };
  p.onClose = [this] { cartView_ = false; };
  return p;
}

Node PosScreen::renderRail() {
  const int count = cart_.totals().count;
  const auto& till = useTillLocation().state();
  auto item = [this](Mode m, const char* label, const char* icon) {
    const bool on = mode_ == m;
    return button(cls(on ? "pos-rail-item chosen" : "pos-rail-item"), attr("data-mode", label),
                  attr("aria-pressed", on ? "true" : "false"), iconNode(icon), span(label),
                  onClick([this, m] { showMode(m); }));
  };
  Node sell = item(Mode::Sell, "Sell", "cart-outline");
  // The badge counts units: one line of 2 and one of 1 show 3.
  if (count > 0) sell.append(span(cls("badge pos-rail-badge"), badgeText(count)));
  // The branch button needs at least two locations to choose from, and shows the chosen one's name
  // once there is one.
  return nav(cls("pos-rail column"), ariaLabel("Till"), std::move(sell),
             item(Mode::Orders, "Orders", "receipt-outline"),
             item(Mode::Customers, "Customers", "people-outline"), div(cls("grow")),
             div(cls("pos-rail-status column center"), connectionDot()),
             when(till.locations.size() >= 2,
                  button(cls("pos-rail-item"), iconNode("storefront-outline"),
                         span(till.location ? till.location->name : std::string("Branch")),
                         ariaLabel("Branch"), onClick([this] { spawn(pickBranch()); }))),
             button(cls("pos-rail-item"), iconNode("lock-closed-outline"), span("Kiosk"),
                    onClick([this] { spawn(openPin("activate")); })),
             button(cls("pos-rail-item"), iconNode("exit-outline"), span("Exit"),
                    onClick([this] { spawn(leave()); })));
}

// The narrow counterpart of renderRail(), with the same actions. The connection dot sits inside
// the Exit tab, and the branch button keeps its fixed label.
Node PosScreen::renderBottomBar() {
  const int count = cart_.totals().count;
  const auto& till = useTillLocation().state();
  auto item = [this](Mode m, const char* label, const char* icon) {
    const bool on = mode_ == m;
    return button(cls(on ? "pos-tab chosen" : "pos-tab"), attr("data-mode", label),
                  attr("aria-pressed", on ? "true" : "false"), iconNode(icon), span(label),
                  onClick([this, m] { showMode(m); }));
  };
  Node sell = item(Mode::Sell, "Sell", "cart-outline");
  if (count > 0) sell.append(span(cls("badge pos-rail-badge"), badgeText(count)));
  return nav(cls("pos-bottom-bar row"), ariaLabel("Till"), std::move(sell),
             item(Mode::Orders, "Orders", "receipt-outline"),
             item(Mode::Customers, "Customers", "people-outline"),
             when(till.locations.size() >= 2,
                  button(cls("pos-tab"), iconNode("storefront-outline"), span("Branch"),
                         onClick([this] { spawn(pickBranch()); }))),
             button(cls("pos-tab"), iconNode("lock-closed-outline"), span("Kiosk"),
                    onClick([this] { spawn(openPin("activate")); })),
             button(cls("pos-tab pos-tab-exit"), iconNode("exit-outline"), span("Exit"),
                    connectionDot(), onClick([this] { spawn(leave()); })));
}

Node PosScreen::renderKioskHeader() {
  const json& seller = session::useAuthStore().state().seller;
  std::string logo;
  // The logo is used only if the seller is an object holding a logo object with a url; in other
  // cases the header shows the storefront icon.
  if (seller.is_object()) {
    if (auto it = seller.find("logo"); it != seller.end() && it->is_object())
      logo = displayTextOf(*it, "url");
  }
  std::string store = displayTextOf(seller, "store_name");
  if (store.empty()) store = "Order here";
  return header(cls("pos-kiosk-header row align-center gap-md"),
                logo.empty() ? span(cls("pos-kiosk-logo"), iconNode("storefront", "icon-lg"))
                             : img(cls("pos-kiosk-logo"), src(logo), attr("alt", "")),
                div(cls("column grow"), h1(cls("pos-kiosk-store"), store),
                    span(cls("pos-kiosk-hint"), "Tap items to add them to your order")),
                button(cls("pos-kiosk-exit row align-center gap-xs"), iconNode("lock-closed"),
                       span("Staff exit"), connectionDot(),
                       onClick([this] { spawn(openPin("unlock")); })));
}

Node PosScreen::renderFloatingBar() {
  if (cart_.empty()) return nothing();
  const CartTotals t = cart_.totals();
  const std::string summary =
      std::to_string(t.count) + (t.count == 1 ? " item" : " items") + " · " + fmtMoney(t.total);
  // A kiosk customer can pay straight from the bar, while staff go through the full cart first,
  // where the discount and customer are.
  if (kiosk()) {
    return div(
        cls("pos-floating-bar row between align-center"), span(cls("semibold"), summary),
        div(cls("row gap-sm"),
            button(cls("btn btn-secondary"), "Review", onClick([this] { cartView_ = true; })),
            button(cls("btn btn-primary"), "PAY", onClick([this] { spawn(charge()); }))));
  }
  return div(cls("pos-floating-bar row between align-center"), span(cls("semibold"), summary),
             button(cls("btn btn-primary"), "View cart", onClick([this] { cartView_ = true; })));
}

Node PosScreen::renderSell(bool wideLayout) {
  const int pageWidth = app().page().state().width;
  const bool pane = wideLayout && !cart_.empty();
  // Mirrors the layout by arithmetic: a 1280 px staff till with items in the cart leaves 1280 - 88
  // - 340 = 852, and the grid gets 852 - 32 = 820. A kiosk has no rail, so it gets 908. Change the
  // constants together with the widths they stand for.
  int width = pageWidth - (wideLayout && !kiosk() ? kRailWidth : 0) - (pane ? kCartPaneWidth : 0);
  ProductGridProps props;
  props.kiosk = kiosk();
  // The floor of 240 applies to very small windows: 260 - 32 = 228 becomes 240.
  props.width = std::max(240, width - 32);
  props.height = app().page().state().height;
  props.onPick = [this](const std::string& id) { spawn(pickProduct(id)); };
  // In kiosk mode onCamera stays unset, so customers are given no camera scan.
  if (!kiosk()) props.onCamera = [this] { spawn(scanWithCamera()); };
  Node grid = grid_.render(catalogue_, props);
  if (pane) {
    return div(cls("pos-sell row"), div(cls("pos-sell-grid grow"), std::move(grid)),
               panel_.render(cartProps(false)));
  }
  return div(cls("pos-sell row"), div(cls("pos-sell-grid grow"), std::move(grid),
                                      when(!wideLayout, renderFloatingBar())));
}

Node PosScreen::render() {
  const bool isKiosk = kiosk();
  const bool wideLayout = wide();
  // Kiosk mode shows the sell view whatever mode_ holds, so this does not depend on the listener
  // having run.
  const Mode mode = isKiosk ? Mode::Sell : mode_;
  // The wedge listens only while its keys can mean a scan: an open dialog needs them for its own
  // fields, and the other modes have search boxes.
  const bool wedge = shown_ && mode == Mode::Sell && app().dialogs().empty() && !exiting_;

  Node content;
  // Attaching a customer in the customers mode returns to selling; clearing one stays there.
  if (mode == Mode::Orders)
    content = orders_.render();
  else if (mode == Mode::Customers)
    content = customers_.render(cart_.customer, [this](std::optional<SaleCustomer> c) {
      cart_.customer = std::move(c);
      if (cart_.customer) mode_ = Mode::Sell;
    });
  else
    content = renderSell(wideLayout);

  std::string classes = "pos-screen";
  if (isKiosk) classes += " pos-kiosk";
  if (exiting_) classes += " pos-exiting";
  classes += wideLayout ? " pos-wide" : " pos-narrow";
  Node root = div(cls(classes), testId("pos"),
                  scanning::useBarcodeScanner(scanner_, wedge,
                                              [this](const std::string& code) { scanned(code); }));
  // The palette goes on the root as CSS custom properties, which the elements below inherit.
  if (auto palette = kiosk::useKioskPalette()) {
    root.append(style("--kiosk-frame:" + palette->frame + ";--kiosk-on-frame:" + palette->onFrame +
                      ";--kiosk-on-frame-faded:" + palette->onFrameFaded +
                      ";--kiosk-overlay:" + palette->overlay + ";--kiosk-soft:" + palette->soft +
                      ";--kiosk-soft-text:" + palette->softText));
  }
  if (isKiosk) root.append(renderKioskHeader());
  root.append(div(cls("pos-body row"), when(wideLayout && !isKiosk, renderRail()),
                  mainEl(cls("pos-main grow"), std::move(content))));
  if (!wideLayout && !isKiosk) root.append(renderBottomBar());
  // cartView_ may still be set when the window is widened. The full-window cart is then simply not
  // drawn, as the side pane takes its place.
  if (!wideLayout && cartView_) {
    root.append(div(cls("pos-cart-view"), role("dialog"), ariaLabel(isKiosk ? "My Order" : "Cart"),
                    panel_.render(cartProps(true))));
  }
  root.append(toast_.render());
  return root;
}

} // namespace vx::pos
