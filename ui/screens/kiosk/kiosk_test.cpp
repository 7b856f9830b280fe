// Kiosk mode: the palette, the exit PIN's stored form, the store's attempt rules on the loop's
// clock, the PIN dialog, and the theme refresh against a scripted backend.
#include "testing/screen_harness.h"
#include "ui/core/api/requester.h"
#include "ui/core/api/test_backend.h"
#include "ui/core/kiosk/kiosk_palette.h"
#include "ui/core/kiosk/kiosk_store.h"
#include "ui/core/kiosk/kiosk_theme.h"
#include "ui/core/kiosk/pin_hash.h"
#include "ui/core/storage/database.h"
#include "ui/core/storage/local_storage.h"
#include "ui/runtime/app.h"
#include "ui/runtime/screen.h"
#include "ui/screens/kiosk/kiosk_pin_modal.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace vx::kiosk {
namespace {

using nlohmann::json;

// Each case gives a theme's colours and the palette expected from them. The computed soft tints
// fit a 7% mix of the frame into white: in #5C6AC4 the red 0x5C is 92, and 255 - 163 × 0.07 =
// 243.6, rounded to 244 or f4. Under white text softText fits a 35% mix (92 gives 198, or c6);
// under dark text it is darkened instead, 0x7c = 124 times 0.45 giving 56, or 38.
TEST(KioskPalette, ResolvesTheThemesColours) {
  struct Case {
    json colors;
    const char* frame;
    const char* onFrame;
    const char* soft;
    const char* softText;
  };
  // A theme with no usable colour gets the fixed fallback palette, while one whose colours are
  // merely too light gets tints computed from the same green, hence two sets of values for
  // #004C3F. "abcd" has four digits and counts as no colour.
  for (const auto& c : std::vector<Case>{
           // White is too light to carry text: the accent frames the kiosk.
           {{{"primary", "#FFFFFF"}, {"accent", "#5C6AC4"}},
            "#5C6AC4",
            "#FFFFFF",
            "#f4f5fb",
            "#c6cbea"},
           {json::object(), "#004C3F", "#FFFFFF", "#F1F8F5", "#B4FED2"},
           {nullptr, "#004C3F", "#FFFFFF", "#F1F8F5", "#B4FED2"},
           {{{"primary", "abcd"}}, "#004C3F", "#FFFFFF", "#F1F8F5", "#B4FED2"},
           // A mid-light frame keeps dark text; three digits are doubled.
           {{{"primary", " #7cc644 "}}, "#7cc644", "#111827", "#f6fbf2", "#38591f"},
           {{{"primary", "fff"}, {"accent", "#004"}}, "#000044", "#FFFFFF", "#ededf2", "#a6a6be"},
           // Neither is dark enough: the house green.
           {{{"primary", "#ffffff"}, {"accent", "#fefefe"}},
            "#004C3F",
            "#FFFFFF",
            "#edf2f2",
            "#a6c0bc"},
       }) {
    KioskPalette p = resolveKioskPalette(c.colors);
    EXPECT_EQ(p.frame, c.frame) << c.colors;
    EXPECT_EQ(p.onFrame, c.onFrame) << c.colors;
    EXPECT_EQ(p.soft, c.soft) << c.colors;
    EXPECT_EQ(p.softText, c.softText) << c.colors;
  }
  EXPECT_EQ(resolveKioskPalette(json{{"primary", "#7cc644"}}).overlay, "rgba(0,0,0,0.08)");
}

// The stored form begins with the scheme and the iteration count, separated by $, so checkPin
// needs nothing but the stored value and the PIN. A value that is only the digits is the old form:
// it matches too and is flagged by legacyPlain, which lets a caller replace it.
TEST(PinHash, StoresASaltedHashAndReadsTheOldPlainForm) {
  std::string a = hashPin("4821", 1000), b = hashPin("4821", 1000);
  EXPECT_NE(a, b) << "a fresh salt each time";
  EXPECT_EQ(a.rfind("pbkdf2-sha256$1000$", 0), 0u);
  EXPECT_EQ(a.find("4821"), std::string::npos);
  EXPECT_TRUE(checkPin(a, "4821").matches);
  EXPECT_FALSE(checkPin(a, "4822").matches);
  EXPECT_FALSE(checkPin(a, "4821").legacyPlain);
  PinCheck old = checkPin("1234", "1234");
  EXPECT_TRUE(old.matches);
  EXPECT_TRUE(old.legacyPlain);
  EXPECT_FALSE(checkPin("1234", "1235").matches);
  // Malformed values have to fail without throwing: a count that isn't a number, a field that
  // isn't hex, a scheme other than the known one.
  for (const char* broken : {"", "pbkdf2-sha256$x$00$00", "pbkdf2-sha256$10$zz$00", "md5$1$00$00"})
    EXPECT_FALSE(checkPin(broken, "1234").matches) << broken;
}

class Till final : public ui::Screen {
public:
  html::Node render() override { return html::h1("Till"); }
};

// Gives each test its own profile directory, database, backend and interface. h is declared after
// backend, so it is destroyed before the server it talks to; keep that order.
class KioskTest : public ::testing::Test {
protected:
  KioskTest()
      : h([](ui::RouteTable& routes) {
          routes.add("till", [](const ui::RouteMatch&) { return std::make_unique<Till>(); });
        }) {
    std::string pattern = (std::filesystem::temp_directory_path() / "vx-kiosk-XXXXXX").string();
    dir_ = ::mkdtemp(pattern.data());
    // The database and the backend address are set before the page opens, so nothing on it runs
    // without them.
    db = &h.context().put(std::make_shared<storage::Database>(dir_ / "profile"));
    api::api().setBackendUrl(backend.url());
    h.open("/till");
  }
  ~KioskTest() override {
    std::error_code ec;
    // The error_code form doesn't throw on file system errors; an exception leaving a destructor
    // would end the program.
    std::filesystem::remove_all(dir_, ec);
  }

  // Starts the task and returns a slot that is filled when the task finishes, perhaps after this
  // call; the slot is shared so that it outlives either side. The lambda takes its data as
  // parameters, which live in the coroutine frame. Captures would die with the temporary lambda at
  // the end of the statement.
  template <class T> std::shared_ptr<std::optional<T>> run(ui::Task<T> task) {
    auto out = std::make_shared<std::optional<T>>();
    h.app().spawn([](ui::Task<T> t, std::shared_ptr<std::optional<T>> o) -> ui::Task<void> {
      o->emplace(co_await t);
    }(std::move(task), out));
    h.idle();
    return out;
  }
  bool verify(const std::string& pin) {
    // The idle() inside run() doesn't wait for the worker pool where PINs are compared, so
    // settle() is needed before the answer is read. An unfinished task reads as false.
    auto out = run(useKioskStore().verifyExit(pin));
    h.settle();
    return out->value_or(false);
  }
  std::optional<std::string> item(std::string_view key) {
    return storage::LocalStorage(*db).getItem(key);
  }
  void activate(const std::string& pin) {
    std::optional<std::string> p = pin;
    h.app().spawn(useKioskStore().activate(p));
    h.settle();
  }

  api::testing::TestBackend backend;
  std::filesystem::path dir_;
  vx::testing::ScreenHarness h;
  storage::Database* db = nullptr;
};

TEST_F(KioskTest, TheExitPinIsStoredHashedAndTheModeSurvivesARestart) {
  auto& store = useKioskStore();
  bool refused = false;
  // refused is passed by reference and set from inside the coroutine; that works because settle()
  // runs it while the variable is still in scope.
  h.app().spawn([](bool& r) -> ui::Task<void> {
    try {
      co_await useKioskStore().activate();
    } catch (const std::runtime_error& e) {
      r = std::string(e.what()) == "No exit PIN set";
    }
  }(refused));
  h.settle();
  EXPECT_TRUE(refused);
  EXPECT_FALSE(store.state().active);

  activate("4821");
  EXPECT_TRUE(store.state().active);
  EXPECT_EQ(item(kKioskActiveKey), "1");
  ASSERT_TRUE(item(kKioskExitPinKey));
  EXPECT_EQ(item(kKioskExitPinKey)->find("4821"), std::string::npos) << "never the digits";

  // A new run of the interface on the same profile starts in kiosk mode.
  KioskStore restarted;
  // This store starts with blank state of its own, so what it holds after hydrate() came from the
  // database.
  restarted.hydrate();
  EXPECT_TRUE(restarted.state().active);
  EXPECT_TRUE(restarted.state().hasPin);

  // A "1" without a PIN loads as off.
  storage::LocalStorage(*db).removeItem(kKioskExitPinKey);
  KioskStore withoutPin;
  withoutPin.hydrate();
  EXPECT_FALSE(withoutPin.state().active);
}

// Four wrong PINs leave the count at 4 and a right one clears it. The fifth wrong one in a row
// locks for 30,000 ms and resets the count. Time is moved by advance(), so exact values can be
// compared.
TEST_F(KioskTest, WrongPinsCountUpToALockOfThirtySeconds) {
  activate("4821");
  auto& store = useKioskStore();
  for (int i = 0; i < 4; ++i)
    EXPECT_FALSE(verify("0000"));
  EXPECT_EQ(store.state().failedAttempts, 4);
  EXPECT_TRUE(verify("4821")) << "four wrong, then the right one";
  EXPECT_FALSE(store.state().active);
  EXPECT_EQ(store.state().failedAttempts, 0);
  EXPECT_EQ(item(kKioskActiveKey), "0");

  h.app().spawn(store.activate());
  h.settle();
  for (int i = 0; i < 5; ++i)
    EXPECT_FALSE(verify("1111"));
  EXPECT_TRUE(store.locked());
  EXPECT_EQ(store.state().failedAttempts, 0) << "the count starts again after a lock-out";
  EXPECT_EQ(store.lockRemainingMs(), 30000);

  // The sixth attempt is refused at once: no comparison runs (nothing goes to the worker pool,
  // so the answer is there without waiting for one).
  auto sixth = run(store.verifyExit("4821"));
  ASSERT_TRUE(sixth->has_value());
  EXPECT_FALSE(**sixth);
  EXPECT_TRUE(store.state().active);

  // Both sides of the limit: locked at 29,999 ms, free at 30,000.
  h.advance(29999);
  EXPECT_TRUE(store.locked());
  h.advance(1);
  EXPECT_FALSE(store.locked());
  EXPECT_TRUE(verify("4821"));
  EXPECT_FALSE(store.state().active);
}

TEST_F(KioskTest, AnOldPlainPinStillUnlocksAndIsReplacedByItsHash) {
  storage::LocalStorage(*db).setItem(kKioskActiveKey, "1");
  storage::LocalStorage(*db).setItem(kKioskExitPinKey, "2580");
  EXPECT_TRUE(useKioskStore().state().active == false);
  useKioskStore().hydrate();
  EXPECT_TRUE(useKioskStore().state().active);
  EXPECT_TRUE(verify("2580"));
  auto stored = item(kKioskExitPinKey);
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->rfind("pbkdf2-sha256$", 0), 0u) << *stored;
  EXPECT_TRUE(checkPin(*stored, "2580").matches);
}

// Meant for one entry of at most four digits: after the fourth the dialog ignores keys until
// kSubmitDelayMs has been advanced and the entry is dealt with.
void pressDigits(vx::testing::ScreenHarness& h, const std::string& digits) {
  for (char d : digits)
    h.button(std::string(1, d)).click();
}

TEST_F(KioskTest, ThePinDialogSetsAPinAndLetsStaffOut) {
  auto started = run(openKioskPinModal("activate"));
  EXPECT_TRUE(h.sees("Set exit PIN"));
  EXPECT_TRUE(h.sees("Choose a 4-digit PIN you'll use to exit kiosk mode."));
  pressDigits(h, "12");
  h.button("Backspace").click();
  EXPECT_TRUE(h.byRole("img", "1 of 4 digits entered").exists());
  pressDigits(h, "234");
  h.advance(KioskPinModal::kSubmitDelayMs);
  EXPECT_TRUE(h.sees("Confirm PIN"));
  pressDigits(h, "1235");
  h.advance(KioskPinModal::kSubmitDelayMs);
  EXPECT_TRUE(h.sees("Set exit PIN"));
  EXPECT_TRUE(h.sees("PINs didn't match. Start again."));
  pressDigits(h, "1234");
  h.advance(KioskPinModal::kSubmitDelayMs);
  pressDigits(h, "1234");
  h.advance(KioskPinModal::kSubmitDelayMs);
  h.settle();
  // The slot stays empty while the dialog is open, so a value here shows that it closed.
  ASSERT_TRUE(started->has_value());
  EXPECT_TRUE(**started);
  EXPECT_TRUE(useKioskStore().state().active);
  EXPECT_FALSE(h.sees("Confirm PIN"));

  // Starting again with the stored PIN asks no PIN.
  h.app().spawn([]() -> ui::Task<void> { co_await openKioskPinModal("unlock"); }());
  h.idle();
  EXPECT_TRUE(h.sees("Staff exit"));
  EXPECT_TRUE(h.sees("Enter your PIN to exit kiosk mode."));
  // Four wrong tries leave one before the lock. The entry is emptied after each, or the next
  // digits would be ignored.
  for (int i = 0; i < 4; ++i) {
    pressDigits(h, "9999");
    h.advance(KioskPinModal::kSubmitDelayMs);
    h.settle();
    EXPECT_TRUE(h.sees("Wrong PIN. Try again.")) << i;
    EXPECT_TRUE(h.byRole("img", "0 of 4 digits entered").exists());
  }
  pressDigits(h, "9999");
  h.advance(KioskPinModal::kSubmitDelayMs);
  h.settle();
  EXPECT_TRUE(h.sees("Too many wrong attempts. Try again in 30s.")) << h.visibleText();
  EXPECT_FALSE(h.sees("Wrong PIN. Try again."));
  EXPECT_TRUE(h.button("1").disabled());
  h.advance(1000);
  EXPECT_TRUE(h.sees("Too many wrong attempts. Try again in 29s."));
  // 1,000 + 29,000 ms is the whole lock; the last tick of the countdown renders the keypad as
  // usable again.
  h.advance(29000);
  EXPECT_FALSE(h.sees("Too many wrong attempts"));
  EXPECT_FALSE(h.button("1").disabled());
  pressDigits(h, "1234");
  h.advance(KioskPinModal::kSubmitDelayMs);
  h.settle();
  EXPECT_FALSE(useKioskStore().state().active);
  EXPECT_FALSE(h.sees("Staff exit"));
}

TEST_F(KioskTest, StartingWithAStoredPinAsksOnlyToConfirm) {
  activate("4821");
  // Leaving kiosk mode keeps the stored PIN, which is why the dialog opens on the question instead
  // of PIN creation.
  ASSERT_TRUE(verify("4821"));
  ASSERT_FALSE(useKioskStore().state().active);
  auto started = run(openKioskPinModal("activate"));
  EXPECT_TRUE(h.sees("Start kiosk mode?"));
  EXPECT_TRUE(
      h.sees("The till locks into a customer self-checkout screen. Exiting requires your PIN."));
  h.button("Start kiosk").click();
  h.settle();
  ASSERT_TRUE(started->has_value());
  EXPECT_TRUE(useKioskStore().state().active);

  // "Use a new PIN" goes to PIN creation; closing answers nothing.
  useKioskStore().set([](KioskState& s) { s.active = false; });
  auto again = run(openKioskPinModal("activate"));
  h.button("Use a new PIN").click();
  EXPECT_TRUE(h.sees("Set exit PIN"));
  h.button("Close").click();
  h.idle();
  ASSERT_TRUE(again->has_value());
  EXPECT_FALSE(**again);
}

TEST_F(KioskTest, TheThemeRefreshStoresTheLiveThemesColours) {
  // The live theme is t2, named by live_theme_id; the draft t1 has a colour of its own, so
  // choosing the wrong theme would show in the frame.
  backend.setHandler([](const httplib::Request& req, httplib::Response& res) {
    if (req.path.ends_with("/sellers/me/themes")) {
      res.set_content(
          json{{"live_theme_id", "t2"},
               {"themes",
                {{{"_id", "t1"},
                  {"status", "draft"},
                  {"settings", {{"colors", {{"primary", "#111111"}}}}}},
                 {{"_id", "t2"},
                  {"settings", {{"colors", {{"primary", "#FFFFFF"}, {"accent", "#5C6AC4"}}}}}}}}}
              .dump(),
          "application/json");
    }
  });
  auto& theme = useKioskTheme();
  // hydrate() starts from the cached colours and fetches in the background, so the fallback stands
  // until settle().
  theme.hydrate();
  EXPECT_TRUE(theme.state().hydrated);
  EXPECT_EQ(theme.state().palette, KIOSK_FALLBACK_PALETTE) << "nothing cached yet";
  h.settle();
  EXPECT_EQ(theme.state().palette.frame, "#5C6AC4");
  auto stored = item(kKioskThemeColorsKey);
  ASSERT_TRUE(stored);
  EXPECT_EQ(json::parse(*stored)["accent"], "#5C6AC4");

  // A live theme without colours: the fallback, and "{}" stored.
  backend.setHandler([](const httplib::Request&, httplib::Response& res) {
    // Here the live theme is marked by its status alone, without live_theme_id.
    res.set_content(R"({"themes":[{"_id":"t9","status":"live"}]})", "application/json");
  });
  theme.hydrate();
  h.settle();
  EXPECT_EQ(theme.state().palette, KIOSK_FALLBACK_PALETTE);
  EXPECT_EQ(item(kKioskThemeColorsKey), "{}");

  // A failing refresh keeps the palette.
  backend.setHandler([](const httplib::Request&, httplib::Response& res) { res.status = 500; });
  // A colour that neither the backend nor the fallback gives, so the check can tell a kept palette
  // from a reset one.
  theme.set([](KioskThemeState& s) { s.palette.frame = "#123456"; });
  theme.hydrate();
  h.settle();
  EXPECT_EQ(theme.state().palette.frame, "#123456");

  // The palette is given only while kiosk mode is on.
  EXPECT_FALSE(useKioskPalette());
  useKioskStore().set([](KioskState& s) { s.active = true; });
  EXPECT_TRUE(useKioskPalette());
}

} // namespace
} // namespace vx::kiosk
