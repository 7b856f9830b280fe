// The till in kiosk mode: starting it, the routes it keeps out, the promo code and its re-check,
// "PAY", the idle reset, the staff exit with its attempt limit, and a restart in kiosk mode.
#include "ui/core/kiosk/kiosk_store.h"
#include "ui/core/kiosk/kiosk_theme.h"
#include "ui/runtime/app.h"
#include "ui/screens/kiosk/kiosk_pin_modal.h"
#include "ui/screens/pos/cart_panel.h"
#include "ui/screens/pos/pos_screen.h"
#include "ui/screens/pos/pos_test_support.h"

namespace vx::pos {
namespace {

using namespace testing;

class KioskTill : public PosFixture {
protected:
  void enterPin(const std::string& digits) {
    for (char d : digits)
      h.button(std::string(1, d)).click();
    h.advance(kiosk::KioskPinModal::kSubmitDelayMs);
    h.settle();
  }
  void startKiosk(const std::string& pin) {
    h.button("Kiosk").click();
    ASSERT_TRUE(h.sees("Set exit PIN")) << h.visibleText();
    enterPin(pin);
    ASSERT_TRUE(h.sees("Confirm PIN"));
    enterPin(pin);
    ASSERT_TRUE(kiosk::useKioskStore().state().active);
    h.settle(); // the palette's refresh
  }
};

TEST_F(KioskTill, AKioskSellsWithPromoCodesAndStartsOverWhenLeftAlone) {
  signIn();
  openTill();
  startKiosk("2468");
  EXPECT_TRUE(h.sees("Kilimani Corner Store"));
  EXPECT_TRUE(h.sees("Tap items to add them to your order"));
  EXPECT_TRUE(h.button("Staff exit").exists());
  EXPECT_FALSE(modeButton("Orders").exists()) << "no other modes in kiosk mode";
  EXPECT_FALSE(h.button("Kiosk").exists());
  // The demo shop has no theme: the fallback palette, and its empty colours kept.
  EXPECT_EQ(run.item(kiosk::kKioskThemeColorsKey), "{}");
  EXPECT_TRUE(has(h.byTestId("pos").attr("style"), "--kiosk-frame:#004C3F"));

  // Every other route is kept out.
  h.app().router().push("/(app)/(tabs)/orders");
  h.idle();
  EXPECT_EQ(h.currentPath(), "/pos");

  h.scan(productBarcode(1));
  EXPECT_TRUE(has(cartText(), "My Order · 1"));
  EXPECT_FALSE(has(cartText(), "Walk-in customer"));
  EXPECT_FALSE(has(cartText(), "DISCOUNT"));
  EXPECT_FALSE(has(cartText(), "M-Pesa · incl.")) << "no fee preview at the kiosk";
  EXPECT_TRUE(h.button("PAY Ksh 185").exists());

  h.byLabel("Have a promo code?").type("karibu10");
  EXPECT_EQ(h.byLabel("Have a promo code?").value(), "KARIBU10");
  h.button("Apply").click();
  h.settle();
  EXPECT_TRUE(has(cartText(), "Code KARIBU10 · − Ksh 18.50"));
  EXPECT_TRUE(has(cartText(), "Code · KARIBU10 − Ksh 18.50"));
  EXPECT_TRUE(has(cartText(), "Total Ksh 166.50"));

  // The subtotal changes: the code is checked again 350 ms later, a newer change first.
  h.scan(productBarcode(1));
  h.advance(200);
  h.scan(productBarcode(1));
  h.advance(CartPanel::kRecheckDelayMs - 1);
  h.settle();
  EXPECT_TRUE(has(cartText(), "Code · KARIBU10 − Ksh 18.50")) << "not checked yet";
  h.advance(1);
  h.settle();
  EXPECT_TRUE(has(cartText(), "Code · KARIBU10 − Ksh 55.50")) << cartText(); // 10 % of 555

  // A code the cart stops qualifying for is removed.
  h.button("Remove code").click();
  h.scan(productBarcode(30)); // 555 + 1,250
  h.byLabel("Have a promo code?").fill("SAVE200");
  h.button("Apply").click();
  h.settle();
  EXPECT_TRUE(has(cartText(), "Code SAVE200 · − Ksh 200"));
  h.byTestId("cart-line").nth(1).click();
  h.button("Remove").click();
  h.advance(CartPanel::kRecheckDelayMs);
  h.settle();
  EXPECT_FALSE(has(cartText(), "SAVE200 ·"));
  EXPECT_TRUE(has(cartText(), "Code no longer applies to this cart"));
  EXPECT_TRUE(has(cartText(), "Total Ksh 555"));
  h.byLabel("Have a promo code?").fill("NOSUCH");
  h.button("Apply").click();
  h.settle();
  EXPECT_TRUE(has(cartText(), "Invalid code"));

  h.button("PAY Ksh 555").click();
  EXPECT_TRUE(h.byTestId("tender-sheet").exists());
  h.button("Close").click();
  EXPECT_FALSE(h.byTestId("tender-sheet").exists());

  // 90 s without a touch empties the cart and closes what is open; a touch starts the time over.
  h.pointerPress();
  h.advance(60000);
  h.pointerPress();
  h.advance(85000);
  EXPECT_TRUE(h.byTestId("cart").exists());
  tile(2).click();
  EXPECT_TRUE(h.sees("QUANTITY"));
  h.advance(10000);
  EXPECT_FALSE(h.byTestId("cart").exists()) << "the cart is empty";
  EXPECT_FALSE(h.sees("QUANTITY")) << "the dialog closed";
  EXPECT_TRUE(kiosk::useKioskStore().state().active) << "still a kiosk";
}

TEST_F(KioskTill, NothingOfTheSignedInFrameWorksOrShowsAtTheKiosk) {
  signIn();
  openTill();
  // Before: Ctrl/Cmd+K opens the palette over the till.
  h.pressHotkey("Mod+K");
  ASSERT_TRUE(h.byLabel("Search or jump to").exists());
  h.pressHotkey("Mod+K");
  ASSERT_FALSE(h.byLabel("Search or jump to").exists());
  // The frame's hotkey handler as the page had it before the kiosk started (a page may still
  // send it): it must not open the palette either.
  std::string frameHotkey;
  std::function<void(const html::Node&)> find = [&](const html::Node& n) {
    if (n.attr("data-hotkeys") && *n.attr("data-hotkeys") == "Mod+K" && frameHotkey.empty()) {
      for (const auto& handler : n.handlers())
        if (handler.type == "hotkey") frameHotkey = h.app().handlerIdOf(&handler);
    }
    for (const auto& c : n.children())
      find(c);
  };
  find(h.app().lastTree());
  ASSERT_FALSE(frameHotkey.empty());

  startKiosk("2468");
  for (const char* combo : {"Mod+K", "Ctrl+K", "Meta+K"})
    h.pressHotkey(combo);
  h.view().pageSend(
      {{"t", "event"}, {"n", 900}, {"h", frameHotkey}, {"type", "hotkey"}, {"combo", "Mod+K"}});
  h.settle();
  EXPECT_FALSE(h.byLabel("Search or jump to").exists()) << "no palette at the kiosk";
  EXPECT_FALSE(h.bySelector("", "data-hotkeys").exists()) << "no shortcut of the frame";
  for (const char* frameText : {"Search or jump to", "Business menu", "Notifications", "Settings"})
    EXPECT_FALSE(h.sees(frameText)) << frameText;
  // Nothing from the shop's books: no customer, no order.
  for (const auto& c : sync::readTable("customers")) {
    std::string email = c.value("email", "");
    if (!email.empty()) {
      EXPECT_FALSE(h.sees(email)) << email;
    }
  }
  EXPECT_FALSE(h.sees("#100")) << "no order number";
}

TEST_F(KioskTill, StaffLeaveWithTheirPinAndFiveWrongOnesLockTheKeypad) {
  signIn();
  openTill();
  startKiosk("2468");
  h.button("Staff exit").click();
  EXPECT_TRUE(h.sees("Enter your PIN to exit kiosk mode."));
  for (int i = 0; i < 4; ++i) {
    enterPin("1357");
    EXPECT_TRUE(h.sees("Wrong PIN. Try again.")) << i;
  }
  enterPin("2468");
  EXPECT_FALSE(kiosk::useKioskStore().state().active);
  EXPECT_FALSE(h.sees("Staff exit"));
  EXPECT_TRUE(modeButton("Orders").exists()) << "the till's own modes are back";

  h.button("Kiosk").click();
  EXPECT_TRUE(h.sees("Start kiosk mode?"));
  h.button("Start kiosk").click();
  h.settle();
  ASSERT_TRUE(kiosk::useKioskStore().state().active);
  h.button("Staff exit").click();
  for (int i = 0; i < 5; ++i)
    enterPin("1357");
  EXPECT_TRUE(h.sees("Too many wrong attempts. Try again in 30s."));
  EXPECT_TRUE(h.button("2").disabled());
  enterPin("2468"); // the sixth: the keypad takes nothing
  EXPECT_TRUE(kiosk::useKioskStore().state().active);
  h.advance(30000);
  EXPECT_FALSE(h.button("2").disabled());
  enterPin("2468");
  EXPECT_FALSE(kiosk::useKioskStore().state().active);
}

TEST(KioskRestart, RestartingInKioskModeReturnsToTheTill) {
  sb::testing::Harness sandbox;
  session::testing::Profile profile;
  {
    session::testing::AppRun first(profile, sandbox.sandbox.url());
    ::vx::testing::signInRun(sandbox, first);
    std::optional<std::string> pin = std::string("2468");
    session::testing::runTask(first.harness, kiosk::useKioskStore().activate(pin));
    ASSERT_TRUE(kiosk::useKioskStore().state().active);
    sync::stopSync();
  }
  session::testing::AppRun second(profile, sandbox.sandbox.url());
  second.startUp();
  second.harness.open("/");
  second.harness.settle();
  EXPECT_EQ(second.harness.currentPath(), "/pos");
  EXPECT_TRUE(second.harness.button("Staff exit").exists()) << second.harness.visibleText();
  second.harness.app().router().push("/(app)/tools");
  second.harness.idle();
  EXPECT_EQ(second.harness.currentPath(), "/pos");
  sync::stopSync();
}

} // namespace
} // namespace vx::pos
