/*
 * Drives the code boxes through a screen in the test harness, as a person or the browser would,
 * instead of calling their methods. Each case of the table opens a fresh screen, runs its steps,
 * then compares the digits shown, the last box focus was sent to and the codes handed to the
 * completion callback. A second test checks the keys each box declares as blocked. Boxes are
 * counted from 1 here, as in their labels and ids, while the CodeBoxes methods count from 0.
 */
#include "testing/screen_harness.h"
#include "ui/runtime/app.h"
#include "ui/screens/auth/code_boxes.h"

#include <gtest/gtest.h>

namespace vx::screens::auth {
namespace {

using ::vx::testing::ScreenHarness;

// Keeps every code the callback receives, so a test sees how often completion fired as well as
// with what.
class BoxesScreen final : public ui::Screen {
public:
  CodeBoxes boxes;
  std::vector<std::string> completed;
  html::Node render() override {
    return boxes.render(true, [this](const std::string& code) { completed.push_back(code); });
  }
};

// Does not own the screen: each case sets it anew, and it must not be read once that case's
// harness is gone.
BoxesScreen* shownBoxes = nullptr;

// What the six boxes show, "_" for an empty one.
std::string shownDigits(ScreenHarness& h) {
  std::string out;
  for (int i = 1; i <= 6; ++i) {
    std::string v = h.byLabel("Digit " + std::to_string(i)).value();
    out += v.empty() ? "_" : v;
  }
  return out;
}

std::string lastFocusedBox(ScreenHarness& h) {
  // The last effect counts, since every digit typed sends one; "" means that no focus move was
  // asked for.
  auto focus = h.view().effectsOfKind("focus");
  return focus.empty() ? "" : focus.back().value("selector", "");
}

::vx::testing::Locator codeBox(ScreenHarness& h, int n) {
  return h.byLabel("Digit " + std::to_string(n));
}

struct Case {
  const char* name;
  std::function<void(ScreenHarness&)> steps;
  const char* digits;
  const char* focus;
  const char* completed; // "" when the code is not complete
};

TEST(CodeBoxes, WhatThePersonDoesAndWhatTheBoxesHold) {
  const Case cases[] = {
      {"digits typed one box after the other",
       [](ScreenHarness& h) {
         for (int i = 1; i <= 4; ++i)
           codeBox(h, i).type(std::to_string(i));
       },
       "1234__", "#code-5", ""},
      // Keys 5 ms apart: every key still comes from the first box, the focus moves have not
      // reached the page yet.
      {"typed faster than the focus moves", [](ScreenHarness& h) { codeBox(h, 1).type("482913"); },
       "482913", "#code-6", "482913"},
      {"typed quickly, then from the box the focus reached",
       [](ScreenHarness& h) {
         // "48" leaves the cursor on box 3, so "29" lands in boxes 3 and 4 although its keys come
         // from box 2.
         codeBox(h, 1).type("48");
         codeBox(h, 2).type("29");
       },
       "4829__", "#code-5", ""},
      {"typing over a filled box replaces its digit",
       [](ScreenHarness& h) {
         codeBox(h, 1).type("123");
         codeBox(h, 2).focus();
         codeBox(h, 2).type("7");
       },
       "173___", "#code-3", ""},
      {"Backspace in an empty box erases the previous digit",
       [](ScreenHarness& h) {
         codeBox(h, 1).type("12");
         codeBox(h, 3).press("Backspace");
       },
       "1_____", "#code-2", ""},
      {"Backspace twice erases two digits",
       [](ScreenHarness& h) {
         codeBox(h, 1).type("123");
         codeBox(h, 4).press("Backspace");
         // The first Backspace emptied box 3 and left the cursor there, so this one finds it empty
         // and erases box 2.
         codeBox(h, 3).press("Backspace");
       },
       "1_____", "#code-2", ""},
      {"Backspace in a filled box erases its own digit",
       [](ScreenHarness& h) {
         codeBox(h, 1).type("123");
         codeBox(h, 2).focus();
         codeBox(h, 2).press("Backspace");
       },
       "1_3___", "#code-2", ""},
      {"Backspace in the first empty box does nothing",
       [](ScreenHarness& h) { codeBox(h, 1).press("Backspace"); }, "______", "", ""},
      {"a whole code pasted into any box fills every box",
       [](ScreenHarness& h) {
         codeBox(h, 4).focus();
         // Six digits remain once the words and blanks are dropped, so filling starts at box 1
         // although the paste came from box 4.
         codeBox(h, 4).paste("Your code: 55 01 93");
       },
       "550193", "#code-6", "550193"},
      {"a few digits pasted fill from that box on",
       [](ScreenHarness& h) {
         codeBox(h, 2).focus();
         codeBox(h, 2).paste("4 5");
       },
       "_45___", "#code-4", ""},
      {"letters are dropped",
       [](ScreenHarness& h) {
         codeBox(h, 1).type("1");
         codeBox(h, 2).type("x");
       },
       "1_____", "#code-2", ""},
      {"the browser fills in the whole code",
       [](ScreenHarness& h) { codeBox(h, 1).fill("907151"); }, "907151", "#code-6", "907151"},
      {"a soft keyboard adds to the digit of a box the focus has not left",
       [](ScreenHarness& h) {
         codeBox(h, 1).fill("3");
         // "38" is the old 3 plus a new 8: enter() drops the 3 and puts the 8 where the cursor is,
         // in box 2.
         codeBox(h, 1).fill("38");
       },
       "38____", "#code-3", ""},
      {"a soft keyboard typing over a box the person went back to",
       [](ScreenHarness& h) {
         codeBox(h, 1).fill("3");
         codeBox(h, 2).fill("8");
         codeBox(h, 1).focus();
         // The cursor is back on box 1, so the 5 of "35" replaces the 3, and the 8 in box 2 stays.
         codeBox(h, 1).fill("35");
       },
       "58____", "#code-2", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScreenHarness h([](ui::RouteTable& routes) {
      routes.add("boxes", [](const ui::RouteMatch&) {
        auto s = std::make_unique<BoxesScreen>();
        shownBoxes = s.get();
        return s;
      });
    });
    h.open("/boxes");
    c.steps(h);
    h.idle();
    EXPECT_EQ(shownDigits(h), c.digits);
    EXPECT_EQ(lastFocusedBox(h), c.focus);
    // One entry at most, so a code reported twice, or an incomplete one, fails the comparison.
    std::vector<std::string> completed;
    if (*c.completed) completed.push_back(c.completed);
    EXPECT_EQ(shownBoxes->completed, completed);
  }
}

TEST(CodeBoxes, DigitsAndBackspaceNeverReachTheBoxesOwnEditing) {
  // The page acts on these keys only through the interface, so a digit typed into a filled
  // box cannot sit beside the old one (what shifted the digits along).
  ScreenHarness h([](ui::RouteTable& routes) {
    routes.add("boxes", [](const ui::RouteMatch&) { return std::make_unique<BoxesScreen>(); });
  });
  h.open("/boxes");
  for (int i = 1; i <= 6; ++i)
    EXPECT_EQ(codeBox(h, i).attr("data-block-keys"), "0 1 2 3 4 5 6 7 8 9 Backspace");
}

} // namespace
} // namespace vx::screens::auth
