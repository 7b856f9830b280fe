#include "ui/runtime/record_text.h"

#include <gtest/gtest.h>

namespace vx {
namespace {

TEST(RecordText, ReadsFieldsTheWayScreensShowThem) {
  auto order =
      nlohmann::json::parse(R"({"order_number":1042,"title":"Sugar","note":null,"total":54.97})");
  EXPECT_EQ(textOf(order, "title"), "Sugar");
  EXPECT_EQ(textOf(order, "order_number"), "");
  EXPECT_EQ(textOf(order, "note"), "");
  EXPECT_EQ(textOf(nlohmann::json::array(), "title"), "");
  EXPECT_EQ(displayTextOf(order, "order_number"), "1042");
  EXPECT_EQ(displayTextOf(order, "total"), "54.97");
  EXPECT_EQ(trimmed("  com5 \t\n"), "com5");
  EXPECT_EQ(trimmed("   "), "");
  EXPECT_EQ(lowered("ABC123 Wanjirũ"), "abc123 wanjirũ");
}

} // namespace
} // namespace vx
