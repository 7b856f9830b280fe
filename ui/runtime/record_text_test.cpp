/*
 * Pins down how loosely typed records are read, mostly through tables of JSON text with the
 * expected result beside it. Each table row is parsed afresh and passed to the helpers, and the
 * loops stream the row's JSON into the assertion so that a failure names its row.
 */
#include "ui/runtime/record_text.h"

#include <gtest/gtest.h>

namespace vx {
namespace {

// One record holds a number, a string, a null and a fraction, so the same field shows the
// difference between the readers: order_number is empty through textOf but "1042" through
// displayTextOf.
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
  EXPECT_EQ(characterCount("Zoë"), 3u);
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
  // The stored text is parsed rather than written as a C++ value, so "2.0" arrives as a float and
  // "12" as an integer, which take different branches of displayText.
  for (auto [stored, shown] : cases)
    EXPECT_EQ(displayText(nlohmann::json::parse(stored)), shown) << stored;
  EXPECT_EQ(displayTextOf(nlohmann::json::parse(R"({"item_count":2.0})"), "item_count"), "2");

  EXPECT_EQ(hashNumber("1009"), "#1009");
  EXPECT_EQ(hashNumber("#1009"), "#1009");
  EXPECT_EQ(hashNumber("OFF-1A2B3C"), "#OFF-1A2B3C");
  EXPECT_EQ(hashNumber(""), "");
}

TEST(RecordText, NumbersFlagsAndNamesOfMixedRecords) {
  // A table of records as the backend and the local tables send them.
  struct Case {
    const char* record;
    // Empty where price is absent, null or text; "12" in quotes must not become 12.
    std::optional<double> price;
    // Expected with a fallback of true, so only a real JSON false gives false; the string "false"
    // does not.
    bool active;
    const char* name;
  };
  const Case cases[] = {
      {R"({"price":12.5,"active":false,"first_name":"Amina","last_name":"Otieno"})", 12.5, false,
       "Amina Otieno"},
      {R"({"price":12,"first_name":"Amina"})", 12, true, "Amina"},
      {R"({"price":"12","active":"false","last_name":"Otieno"})", std::nullopt, true, "Otieno"},
      {R"({"price":null,"active":null,"first_name":null,"last_name":""})", std::nullopt, true, ""},
      {R"({"first_name":7,"last_name":2.0})", std::nullopt, true, "7 2"},
      {R"([1,2])", std::nullopt, true, ""},
  };
  for (const auto& c : cases) {
    auto record = nlohmann::json::parse(c.record);
    EXPECT_EQ(numberOf(record, "price"), c.price) << c.record;
    // The fallback -1 is no row's price, so a fallback cannot pass for a value that was read.
    EXPECT_EQ(numberOr(record, "price", -1), c.price.value_or(-1)) << c.record;
    EXPECT_EQ(boolOf(record, "active", true), c.active) << c.record;
    EXPECT_EQ(fullName(record), c.name) << c.record;
  }
  auto store = nlohmann::json::parse(R"({"name":"","store_name":1042,"title":"Duka"})");
  // The empty name is skipped, and the numeric store_name wins before title is reached.
  EXPECT_EQ(firstTextOf(store, {"name", "store_name", "title"}), "1042");
  EXPECT_TRUE(fieldOf(store, "missing").is_null());
  EXPECT_EQ(joinNonEmpty({"", "Nairobi", "", "Kenya"}, ", "), "Nairobi, Kenya");
}

} // namespace
} // namespace vx
