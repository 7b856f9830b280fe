// The till's catalogue: order, search and the code index, which must answer exactly what
// findByCode over the whole list answers.
#include "ui/scanning/find_by_code.h"
#include "ui/screens/pos/sellable_catalogue.h"

#include <gtest/gtest.h>
#include <map>

namespace vx::pos {
namespace {

using nlohmann::json;

// Makes a new row object for every row on each call, so two snapshots from here share none and an
// update between them replaces every entry.
sync::SnapshotPtr snapshotOf(const std::vector<json>& rows, std::uint64_t version) {
  sync::RowMap::Builder b{sync::RowMap()};
  for (const auto& r : rows)
    b.set(r["_id"].get<std::string>(), std::make_shared<const json>(r));
  auto s = std::make_shared<sync::TableSnapshot>();
  s->rows = std::move(b).build();
  s->version = version;
  return s;
}

// The codes clash on purpose. "111" is éclair's barcode and a banana variant's SKU, "333" belongs
// to variants of banana and Cherry, and "ABC123" is éclair's SKU and a Cherry variant's barcode.
// "444" sits on an inactive variant, "555" on a draft, and 222 is a number instead of text.
std::vector<json> demoRows() {
  return {
      {{"_id", "a"}, {"title", "éclair"}, {"barcode", "111"}, {"sku", "ABC123"}},
      {{"_id", "b"}, {"title", "Apple"}, {"barcode", 222}, {"sku", "dup"}},
      {{"_id", "c"},
       {"title", "banana"},
       {"sku", "dup"},
       {"variants",
        {{{"_id", "c1"}, {"barcode", "333"}, {"sku", "111"}, {"is_active", true}},
         {{"_id", "c2"}, {"barcode", "444"}, {"is_active", false}}}}},
      {{"_id", "d"},
       {"title", "Cherry"},
       {"variants", {{{"_id", "d1"}, {"sku", "333"}}, {{"_id", "d2"}, {"barcode", "ABC123"}}}}},
      {{"_id", "e"}, {"title", "Draft pear"}, {"status", "draft"}, {"barcode", "555"}},
  };
}

TEST(SellableCatalogue, SortsByTitleInLocaleOrderAndLeavesOutWhatIsNotForSale) {
  SellableCatalogue c;
  c.update(snapshotOf(demoRows(), 1));
  std::vector<std::string> ids;
  for (const auto& p : c.products())
    ids.push_back((*p)["_id"]);
  EXPECT_EQ(ids, (std::vector<std::string>{"b", "c", "d", "a"})) << "Apple, banana, Cherry, éclair";
  EXPECT_TRUE(c.byId("e")) << "a draft is still in the table";

  // The results are positions in products(), where 0 is Apple and 3 is éclair. The draft's barcode
  // "555" finds nothing.
  EXPECT_EQ(c.filtered("APP", std::nullopt), (std::vector<std::size_t>{0}));
  EXPECT_EQ(c.filtered("abc1", std::nullopt), (std::vector<std::size_t>{3})) << "by SKU";
  EXPECT_EQ(c.filtered("555", std::nullopt).size(), 0u);
}

TEST(SellableCatalogue, TheCodeIndexAnswersWhatFindByCodeAnswers) {
  SellableCatalogue c;
  c.update(snapshotOf(demoRows(), 1));
  // The reference list follows the catalogue's order, because which product findByCode picks for a
  // shared code depends on it.
  std::vector<json> inOrder;
  for (const auto& p : c.products())
    inOrder.push_back(*p);
  for (const char* code :
       {"111", " abc123 ", "ABC123", "222", "333", "444", "dup", "555", "", "nothing"}) {
    auto expected = scanning::findByCode(inOrder, code);
    auto actual = c.find(code);
    // An ASSERT, since the lines below dereference both results.
    ASSERT_EQ(actual.has_value(), expected.has_value()) << code;
    if (!expected) continue;
    EXPECT_EQ(actual->product["_id"], expected->product["_id"]) << code;
    EXPECT_EQ(actual->variant.has_value(), expected->variant.has_value()) << code;
    if (expected->variant) {
      EXPECT_EQ((*actual->variant)["_id"], (*expected->variant)["_id"]) << code;
    }
  }
  // The variant SKU of a later product beats the barcode of an earlier one.
  EXPECT_EQ(c.find("111")->variant.value()["_id"], "c1");
}

TEST(SellableCatalogue, ANewVersionIsIndexedAgain) {
  SellableCatalogue c;
  auto rows = demoRows();
  c.update(snapshotOf(rows, 1));
  ASSERT_TRUE(c.find("222"));
  rows[1]["barcode"] = "999";
  rows[1]["title"] = "Zucchini";
  // Five new rows and five gone make 10 changes, so this takes the incremental path: the old code
  // must leave the index and Zucchini must move to the end.
  c.update(snapshotOf(rows, 2));
  EXPECT_FALSE(c.find("222"));
  EXPECT_EQ(c.find("999")->product["_id"], "b");
  EXPECT_EQ((*c.products().back())["_id"], "b");
}

// Version after version (a few rows changed, rows removed, hundreds changed at once), the kept
// catalogue matches one built afresh, and its index still answers as findByCode does.
TEST(SellableCatalogue, KeptUpToDateItMatchesOneBuiltAfresh) {
  // Small moduli force ties. Among 400 products, 8 share each title, so the id decides their
  // order, and 10 share each barcode. Every fifth has a variant whose SKU looks like a barcode, to
  // compete with other products' own codes.
  auto product = [](int i, int round) {
    json p = {{"_id", "p" + std::to_string(i)},
              {"title", "Item " + std::to_string((i * 7 + round) % 50)},
              {"barcode", "B" + std::to_string((i + round) % 40)},
              {"sku", "S" + std::to_string(i % 30)}};
    if (i % 5 == 0)
      p["variants"] = {{{"_id", "v" + std::to_string(i)}, {"sku", "B" + std::to_string(i % 40)}}};
    if ((i + round) % 11 == 0) p["status"] = "archived";
    return p;
  };
  // The table keeps the row objects it did not change: so does this one.
  std::map<int, sync::RowPtr> rows;
  // Replaces one row object and leaves the others shared with the previous snapshot, which is what
  // lets kept reuse their entries.
  auto set = [&](int i, int round) { rows[i] = std::make_shared<const json>(product(i, round)); };
  for (int i = 0; i < 400; ++i)
    set(i, 0);
  SellableCatalogue kept;
  // Both catalogues read the same snapshot, so their products can be compared by pointer. ASSERT
  // leaves only this lambda, so later steps still run after a failure.
  auto check = [&](std::uint64_t version) {
    sync::RowMap::Builder b{sync::RowMap()};
    for (auto& [i, r] : rows)
      b.set((*r)["_id"].get<std::string>(), r);
    auto snapshot = std::make_shared<sync::TableSnapshot>();
    snapshot->rows = std::move(b).build();
    snapshot->version = version;
    kept.update(snapshot);
    SellableCatalogue fresh;
    fresh.update(snapshot);
    ASSERT_EQ(kept.products().size(), fresh.products().size()) << version;
    std::vector<json> inOrder;
    for (std::size_t i = 0; i < kept.products().size(); ++i) {
      ASSERT_EQ(kept.products()[i], fresh.products()[i]) << version << " at " << i;
      inOrder.push_back(*kept.products()[i]);
    }
    // Runs past the last codes in use, B39 and S29, so codes that nobody carries are compared too.
    for (int c = 0; c < 45; ++c) {
      for (const std::string& code : {"B" + std::to_string(c), "S" + std::to_string(c)}) {
        auto expected = scanning::findByCode(inOrder, code);
        auto actual = kept.find(code);
        ASSERT_EQ(actual.has_value(), expected.has_value()) << version << " " << code;
        if (expected) {
          EXPECT_EQ(actual->product["_id"], expected->product["_id"]) << version << " " << code;
          EXPECT_EQ(actual->variant.has_value(), expected->variant.has_value()) << code;
        }
      }
    }
  };
  // The first update has no earlier order and sorts everything.
  check(1);
  set(3, 1);
  set(250, 2);
  // Two rows replaced: two added and two gone, well within the incremental limit.
  check(2);
  rows.erase(17);
  rows.erase(120);
  // Two rows gone and none added. Product 120 also has a variant, so its code "B0" must leave the
  // variant index.
  check(3);
  for (int i = 0; i < 400; ++i)
    if (rows.count(i)) set(i, 3); // more than a few: sorted afresh
  // 398 rows replaced give 796 changes, above the limit of 256.
  check(4);
  set(400, 0);
  set(22, 0); // archived now: it leaves the sellable products
  // Product 400 joins. Product 22 was sellable in round 3, as 25 is not a multiple of 11, but is
  // archived in round 0, so its old entry must go without a new one taking its place.
  check(5);
}

} // namespace
} // namespace vx::pos
