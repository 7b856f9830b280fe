#include "host/platform/large_stack.h"
#include "host/platform/paper.h"
#include "host/platform/save_name.h"

#include <cmath>
#include <gtest/gtest.h>
#include <pthread.h>

namespace vx::platform {
namespace {

TEST(Paper, EachDocumentKindHasItsSheet) {
  struct Case {
    std::string kind, sheet;
    double width, height, margin;
    bool roll;
  } cases[] = {{"a4", "iso_a4", 210, 297, 12, false},
               {"letter", "na_letter", 215.9, 279.4, 12, false},
               {"80mm", "", 80, 0, 0, true},
               {"58mm", "", 58, 0, 0, true},
               {"4x6", "", 101.6, 152.4, 0, false},
               {"tabloid", "iso_a4", 210, 297, 12, false}}; // unknown kinds print on A4
  for (const auto& c : cases) {
    Paper p = paperFor(c.kind);
    EXPECT_EQ(p.sheetName, c.sheet) << c.kind;
    EXPECT_DOUBLE_EQ(p.widthMm, c.width) << c.kind;
    EXPECT_DOUBLE_EQ(p.heightMm, c.height) << c.kind;
    EXPECT_DOUBLE_EQ(p.marginMm, c.margin) << c.kind;
    EXPECT_EQ(p.roll, c.roll) << c.kind;
  }
}

TEST(Paper, ARollIsAsLongAsItsDocument) {
  // 80 mm prints 226.8 pt wide, laid out at 283 CSS px; 400 px print as 320 pt (112.9 mm).
  EXPECT_EQ(printLayoutWidthPx(80), 283);
  EXPECT_DOUBLE_EQ(rollLengthMm(400), 117);
  EXPECT_DOUBLE_EQ(rollLengthMm(0), 20); // never shorter than a tear-off
  EXPECT_DOUBLE_EQ(rollLengthMm(-5), 20);
  EXPECT_DOUBLE_EQ(rollLengthMm(1e9), 3000); // nor metres long
  EXPECT_DOUBLE_EQ(rollLengthMm(std::nan("")), 20);
}

TEST(SaveName, TheDialogOffersOnlyAFileName) {
  struct Case {
    std::string given, offered;
  } cases[] = {{"orders.csv", "orders.csv"},
               {"../../.bashrc", "bashrc"},
               {"C:\\Users\\x\\report.pdf", "report.pdf"},
               {"line\nbreak.csv", "linebreak.csv"},
               {"", "download"},
               {"...", "download"}};
  for (const auto& c : cases)
    EXPECT_EQ(suggestedSaveName(c.given), c.offered) << c.given;
}

TEST(LargeStack, TheConfigurationThreadHasAnEightMebibyteStack) {
  std::size_t stack = 0;
  bool ran = runOnLargeStack([&] {
    pthread_attr_t attr;
    if (pthread_getattr_np(pthread_self(), &attr) == 0) {
      pthread_attr_getstacksize(&attr, &stack);
      pthread_attr_destroy(&attr);
    }
  });
  ASSERT_TRUE(ran);
  EXPECT_GE(stack, 8u * 1024 * 1024);
  // A size the system refuses: the body does not run and the caller hears of it.
  bool bodyRan = false;
  EXPECT_FALSE(runOnLargeStack([&] { bodyRan = true; }, 1));
  EXPECT_FALSE(bodyRan);
}

} // namespace
} // namespace vx::platform
