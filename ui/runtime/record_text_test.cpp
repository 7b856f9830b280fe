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

TEST(RecordText, CountsReadAsWholeNumbersAndOrderNumbersHaveOneHash) {
  // What a record may carry (a count stored as a float by the backend or the local table) and
  // what a person reads.
  const std::pair<const char*, const char*> cases[] = {
      {"2.0", "2"},   {"1.0", "1"},    {"0.0", "0"},
      {"-3.0", "-3"}, {"2.5", "2.5"},  {"54.97", "54.97"},
      {"12", "12"},   {"1e3", "1000"}, {"\"OFF-1A2B3C\"", "OFF-1A2B3C"},
      {"null", ""},   {"true", ""},    {"[]", ""},
  };
  for (auto [stored, shown] : cases)
    EXPECT_EQ(displayText(nlohmann::json::parse(stored)), shown) << stored;
  EXPECT_EQ(displayTextOf(nlohmann::json::parse(R"({"item_count":2.0})"), "item_count"), "2");

  EXPECT_EQ(hashNumber("1009"), "#1009");
  EXPECT_EQ(hashNumber("#1009"), "#1009");
  EXPECT_EQ(hashNumber("OFF-1A2B3C"), "#OFF-1A2B3C");
  EXPECT_EQ(hashNumber(""), "");
}

} // namespace
} // namespace vx
