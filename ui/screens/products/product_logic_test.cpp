// The rules of the product forms without a screen: variants, numbers, categories, the records
// saved online and offline, the CSV export.
#include "ui/screens/products/category_tree.h"
#include "ui/screens/products/description_text.h"
#include "ui/screens/products/product_csv.h"
#include "ui/screens/products/product_form.h"
#include "ui/screens/products/product_list_model.h"
#include "ui/screens/products/variant_options.h"

#include <gtest/gtest.h>

namespace vx::products {
namespace {

using nlohmann::json;

// Supplies predictable keys, "new-1", "new-2" and so on, in place of random ones. The counter
// starts again with every call, so keys from two separate calls can be the same.
std::vector<VariantRow> regenerate(const std::vector<ProductOption>& options,
                                   const std::vector<VariantRow>& previous,
                                   const std::string& price) {
  int n = 0;
  return regenerateVariants(options, previous, price, [&] { return "new-" + std::to_string(++n); });
}

// Rows are the combinations of the option values, with the last option changing fastest: two sizes
// and one colour give 2 rows, and a second colour gives 4. The figures typed into a row must
// survive that growth, so matching by position would fail here: "M / Red" moves from place 1 to
// place 2.
TEST(Variants, AddingAValueKeepsTheRowsThereWereAndAddsTheNewOnesAtTheProductPrice) {
  std::vector<ProductOption> options = {{"Size", {"S", "M"}}, {"Colour", {"Red"}}};
  auto rows = regenerate(options, {}, "850");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].name, "S / Red");
  EXPECT_EQ(rows[1].name, "M / Red");
  // These values differ from the defaults of a new row (price 850, stock 0), so the checks below
  // can tell a kept row from one that was made afresh.
  rows[0].price = "900";
  rows[0].stock = "4";
  rows[0].sku = "TS-S-R";

  options[1].values.push_back("Blue");
  auto next = regenerate(options, rows, "850");
  ASSERT_EQ(next.size(), 4u);
  EXPECT_EQ(next[0].name, "S / Red");
  EXPECT_EQ(next[0].price, "900");
  EXPECT_EQ(next[0].stock, "4");
  EXPECT_EQ(next[0].sku, "TS-S-R");
  EXPECT_EQ(next[0].key, rows[0].key) << "a kept row keeps its identity";
  EXPECT_EQ(next[1].name, "S / Blue");
  EXPECT_EQ(next[1].price, "850");
  EXPECT_EQ(next[1].stock, "0");
  EXPECT_EQ(next[2].name, "M / Red");
  EXPECT_EQ(next[3].name, "M / Blue");

  // The count is a product, so an option without values brings it to 2 x 2 x 0 = 0.
  options.push_back({"Material", {}});
  EXPECT_TRUE(regenerate(options, next, "850").empty()) << "an option without values: no rows";
}

// A result that tests false means the name is accepted. Names are compared without regard to case,
// so "size" clashes with "Size", and a name of spaces counts as empty.
TEST(Variants, OptionNamesMustBeNewAndAtMostThree) {
  std::vector<ProductOption> options = {{"Size", {"S"}}};
  EXPECT_EQ(optionNameProblem(options, "size"), "An option with this name already exists");
  EXPECT_EQ(optionNameProblem(options, "  "), "Enter an option name");
  EXPECT_FALSE(optionNameProblem(options, "Colour"));
  options.push_back({"Colour", {}});
  options.push_back({"Material", {}});
  // "Style" is neither blank nor taken, so the limit is the one rule left that can refuse it.
  EXPECT_EQ(optionNameProblem(options, "Style"), "You can add up to 3 options");
}

TEST(Variants, OptionsAreReadBackInTheOrderTheNamesShow) {
  // A parsed object sorts its keys (Colour before Size): the names keep Size first.
  json variants = json::parse(R"([
    {"_id":"665003000000000000000001","name":"S / Black","options":{"Size":"S","Colour":"Black"}},
    {"_id":"000000000000000000000000","options":{"Size":"M","Colour":"Black"}},
    {"name":"S / White","options":{"Size":"S","Colour":"White"}}])");
  // Values are gathered in the order they first appear and without repeats: S, M, S gives {"S",
  // "M"}.
  auto options = optionsFromVariants(variants);
  ASSERT_EQ(options.size(), 2u);
  EXPECT_EQ(options[0], (ProductOption{"Size", {"S", "M"}}));
  EXPECT_EQ(options[1], (ProductOption{"Colour", {"Black", "White"}}));
  // A fixed seed keeps the run repeatable.
  std::mt19937 rng(7);
  auto rows = rowsFromVariants(variants, rng);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].key, "665003000000000000000001");
  // The second row does not take its key from its record. It gets its position and seven more
  // characters, of which only the number is checked, so the test does not depend on how the
  // generator is used.
  EXPECT_TRUE(rows[1].key.rfind("variant-1-", 0) == 0) << rows[1].key;
  EXPECT_EQ(rows[1].key.size(), std::string("variant-1-").size() + 7);
  EXPECT_EQ(rows[1].name, "Black / M") << "without a name: the values in key order";
  // Options and rows read from the same record must fit together: the "S / Black" row is found
  // again and keeps its key when the rows are regenerated.
  EXPECT_EQ(regenerate(options, rows, "1")[0].key, rows[0].key);
}

// Text fields become numbers without an error path: thousands commas and outer spaces are ignored,
// and text that is no number gives 0. Counts drop the fraction, and a negative one becomes 0.
TEST(Numbers, PricesCountsWeightsAndTheDiscountBadge) {
  EXPECT_EQ(readAmount("1,250.50"), 1250.5);
  EXPECT_EQ(readAmount(" 75 "), 75);
  EXPECT_EQ(readAmount("abc"), 0);
  EXPECT_EQ(readCount("3.9"), 3);
  EXPECT_EQ(readCount("-2"), 0);
  // 2 x 453.592 = 907.184 here and 3 x 28.3495 = 85.0485 below. The comparison is exact, so
  // another factor or an added rounding step would fail.
  EXPECT_EQ(gramsFrom(2, WeightUnit::Pounds), 907.184);
  EXPECT_EQ(gramsFrom(1.5, WeightUnit::Kilograms), 1500);
  EXPECT_EQ(gramsFrom(3, WeightUnit::Ounces), 85.0485);
  EXPECT_EQ(numberText(907.184), "907.184");
  // (1000 - 750) / 1000 is 25 percent. There is no badge when the comparison price is below the
  // price, nor when the price is 0.
  EXPECT_EQ(percentOff(750, readAmount("1,000")), 25);
  EXPECT_FALSE(percentOff(750, 700));
  EXPECT_FALSE(percentOff(0, 700));
  EXPECT_EQ(channelsCaption(4), "Available on all channels");
  EXPECT_EQ(channelsCaption(0), "Not available on any channel");
  EXPECT_EQ(channelsCaption(2), "Available on 2 of 4 channels");
}

// c1, c2, c3 and c4 form a chain four levels deep, one more than the tree keeps. One root has the
// number 7 as its id, and c5 refers to it by that number.
CategoryTree sampleTree() {
  return CategoryTree::fromAnswer(json::parse(R"({"categories":[
    {"_id":"c1","name":"Fashion","icon":"shirt"},
    {"_id":"c2","name":"Shoes","parent_id":"c1"},
    {"_id":"c3","name":"Sandals","parent_id":"c2"},
    {"_id":"c4","name":"Too deep","parent_id":"c3"},
    {"_id":7,"name":"Groceries"},
    {"_id":"c5","name":"Fresh Shoes Market","parent_id":7}]})"));
}

TEST(Categories, ThreeLevelsSearchAndWhatIsSaved) {
  CategoryTree tree = sampleTree();
  ASSERT_EQ(tree.roots().size(), 2u);
  EXPECT_EQ(tree.pathOf("c3"), "Fashion \u203a Shoes \u203a Sandals");
  EXPECT_EQ(tree.find("c4"), nullptr) << "a fourth level is left out";
  EXPECT_EQ(tree.nameOf("c5"), "Fresh Shoes Market") << "a numeric parent id compares as text";

  std::vector<std::string> found;
  // "Sandals" does not hold the search text itself; it is found through its parent "Shoes". The
  // search ignores case, and "Fresh Shoes Market" shows that a match may start inside a name.
  for (int i : tree.search("SHOES"))
    found.push_back(tree.nodes()[i].id);
  EXPECT_EQ(found, (std::vector<std::string>{"c2", "c3", "c5"}));

  // The pair holds the root category and then the chosen one, with null in second place when the
  // root itself is chosen. For c3 the first id is c1, the top of its chain, and not its direct
  // parent c2.
  EXPECT_EQ(tree.editorIds("c1"), std::make_pair(json("c1"), json(nullptr)));
  EXPECT_EQ(tree.editorIds("c3"), std::make_pair(json("c1"), json("c3")));
  // An id the tree does not know is kept as it stands for an edit, so saving does not lose the
  // category. For a new product, createIds gives no result at all for such an id.
  EXPECT_EQ(tree.editorIds("gone"), std::make_pair(json("gone"), json(nullptr)));
  EXPECT_EQ(tree.createIds("c1")->second, std::nullopt);
  EXPECT_EQ(tree.createIds("c2")->first, "c1");
  EXPECT_FALSE(tree.createIds("gone"));
}

// The stock of 99 differs from the variants' sum of 3 + 4 = 7 and from the 5 available in the
// shop, so a saved figure shows which source it came from.
json tShirt() {
  return json::parse(R"({
    "_id":"665002000000000000000034","title":"Cotton T-Shirt","price":850,"stock":99,
    "status":"archived","description":"<p>Soft</p>","tags":["Fashion","Cotton"],
    "variants":[
      {"_id":"665003000000000000000021","name":"S / Black","options":{"Size":"S","Colour":"Black"},"price":850,"stock":3,"sku":"A","barcode":"1"},
      {"_id":"665003000000000000000022","name":"M / Black","options":{"Size":"M","Colour":"Black"},"price":900,"stock":4,"sku":"B","barcode":"2"}],
    "inventory_locations":[{"location_id":"l1","name":"Shop","available":5,"committed":1,"unavailable":0}],
    "compare_at":1000,"weight":250,"sub_category_id":null,"category_id":"c1"})");
}

// Goes from a record to a form and back to an update. Variant ids must come through unchanged and
// in order, and the stock comes from the variants: 3 + 4 = 7, neither the 99 on record nor the
// 1000 typed in.
TEST(ProductRecord, TheUpdateCarriesVariantIdsPricesAndSums) {
  std::mt19937 rng(1);
  ProductForm form = formFromRecord(tShirt(), rng);
  EXPECT_EQ(form.status, "draft") << "anything not active is shown and saved as draft";
  EXPECT_EQ(form.tags, "Fashion, Cotton");
  EXPECT_EQ(form.weightUnit, WeightUnit::Grams);
  form.variants[1].price = "";
  form.stock = "1000";
  // The weight is entered in pounds and sent in grams: 2 x 453.592 = 907.184.
  form.weight = "2";
  form.weightUnit = WeightUnit::Pounds;

  json update = updatePayload(form, sampleTree());
  ASSERT_EQ(update["variants"].size(), 2u);
  EXPECT_EQ(update["variants"][0]["_id"], "665003000000000000000021");
  EXPECT_EQ(update["variants"][1]["_id"], "665003000000000000000022");
  EXPECT_EQ(update["variants"][1]["price"], 850) << "an empty variant price is the product's";
  EXPECT_EQ(update["stock"], 7) << "the sum of the variants, whatever the stock field says";
  EXPECT_EQ(update["weight"], 907.184);
  // The variants in the record have no weight, which is sent as 0; the product's weight is not
  // copied into them.
  EXPECT_EQ(update["variants"][0]["weight"], 0);
  EXPECT_EQ(update["status"], "draft");
  EXPECT_FALSE(update.contains("sku")) << "no product SKU while it has variants";
  EXPECT_EQ(update["category_id"], "c1");
  EXPECT_EQ(update["sub_category_id"], nullptr);
  EXPECT_EQ(update["sales_channels"].size(), 4u) << "no channels on record means all four";
  EXPECT_EQ(update["description"], "<p>Soft</p>") << "an untouched description is saved as it was";
  // The location rows are sent as well, although their 5 does not enter the stock while there are
  // variants.
  EXPECT_EQ(update["inventory_locations"][0]["available"], 5);
  EXPECT_EQ(update["condition"], "new");
}

// Without variants the stock is the sum of what is available at the locations, 3 + 4 = 7. The 1
// committed in the shop is not added, and the typed 50 is ignored.
TEST(ProductRecord, LocationRowsSumIntoStockAndClearedFieldsAreSentCleared) {
  std::mt19937 rng(1);
  json record = tShirt();
  record.erase("variants");
  // This row has no committed or unavailable figure, so reading it also covers location rows with
  // missing numbers.
  record["inventory_locations"].push_back(
      {{"location_id", "l2"}, {"name", "Kiosk"}, {"available", 0}});
  record["sku"] = "OLD";
  ProductForm snapshot = formFromRecord(record, rng);
  ProductForm form = snapshot;
  form.locations[0].available = "3";
  form.locations[1].available = "4";
  form.stock = "50";
  form.compareAt = "";
  form.sku = " ";
  form.tags = "";
  // The payload of the untouched form is the baseline. Clearing needs it, because a blank field
  // alone does not tell whether there was a value before.
  json before = updatePayload(snapshot, CategoryTree());
  json update = updatePayload(form, CategoryTree());
  EXPECT_EQ(update["stock"], 7);
  // A field that had a value and is now blank is sent with the empty value of its kind: null for a
  // number, "" for text and [] for a list. A SKU of one space counts as blank.
  addClearedFields(update, before);
  EXPECT_EQ(update["compare_at"], nullptr);
  EXPECT_EQ(update["sku"], "");
  EXPECT_EQ(update["tags"], json::array());
  EXPECT_FALSE(update.contains("images")) << "never had images: nothing to clear";
}

// Four things change, but only the title can wait in the offline queue. The other three are
// returned by name, so the user can be told what was not saved.
TEST(ProductRecord, OfflineQueuesOnlyCarriedChangesAndNamesTheRest) {
  std::mt19937 rng(1);
  ProductForm snapshot = formFromRecord(tShirt(), rng);
  ProductForm form = snapshot;
  form.title = "Cotton Tee";
  form.variants[0].price = "875";
  form.weight = "300";
  form.categoryId = "c2";
  json before = updatePayload(snapshot, sampleTree());
  json update = updatePayload(form, sampleTree());
  OfflineSplit split = splitForOffline(update, before, form, snapshot);
  EXPECT_EQ(split.queued, (json{{"title", "Cotton Tee"}}));
  // The names come in a fixed order, not in the order of the edits above, where the weight was
  // changed before the category.
  EXPECT_EQ(split.notSaved, (std::vector<std::string>{"variants", "category", "weight"}));

  // The result starts from the snapshot and takes over just the queued fields. It becomes the new
  // saved state, and the form still differs from it by the 875 price, the weight and the category,
  // so those edits keep counting as unsaved.
  ProductForm after = withQueuedFields(snapshot, form, split.queued);
  EXPECT_EQ(after.title, "Cotton Tee");
  EXPECT_EQ(after.variants, snapshot.variants) << "what was not queued stays unsaved";
  EXPECT_FALSE(sameValues(after, form));
}

// A create differs from an update in its keys: channels go out as "publishing_channels", and a
// root category leaves "sub_category_id" out where an update sends null. The title loses its outer
// spaces.
TEST(ProductRecord, ANewProductSendsItsChannelsAndRootCategory) {
  ProductForm form;
  form.title = "  Mandazi  ";
  form.price = "20";
  form.stock = "12";
  form.categoryId = "c1";
  form.channels = {"pos", "online_store"};
  json create = createPayload(form, sampleTree());
  EXPECT_EQ(create["title"], "Mandazi");
  EXPECT_EQ(create["stock"], 12);
  EXPECT_EQ(create["category_id"], "c1");
  EXPECT_FALSE(create.contains("sub_category_id"));
  EXPECT_FALSE(create.contains("kra_hs_code")) << "sent only when filled in";
  EXPECT_FALSE(create.contains("sales_channels"));
  // The channels were given with "pos" first, so the order sent does not follow the order in the
  // form.
  EXPECT_EQ(create["publishing_channels"], (json{"online_store", "pos"}));
  EXPECT_EQ(create["is_physical_product"], true);
}

// Numbers are quoted like text, and a quote inside a cell is doubled. A missing stock is written
// as 0, an empty category or vendor as a dash, and no line break follows the last row.
TEST(Csv, QuotesEveryCellAndDoublesQuotes) {
  json p = {{"title", "Kikoi \"Beach\" Wrap"}, {"status", "active"}, {"price", 1200}};
  std::string csv = productsCsv({&p}, [](const json&) { return std::string(); });
  EXPECT_EQ(csv, "\"Title\",\"Status\",\"Inventory\",\"Price\",\"Category\",\"Vendor\"\n"
                 "\"Kikoi \"\"Beach\"\" Wrap\",\"active\",\"0\",\"1200\",\"\u2014\",\"\u2014\"");
  EXPECT_EQ(exportFileName(1765796589000), "products-2025-12-15.csv");
  // This moment and the next are one second apart, 20:59:59 and 21:00:00 in UTC. A name made from
  // the UTC day would be the same for both; at UTC+3 the day changes between them.
  EXPECT_EQ(exportFileName(1765745999000), "products-2025-12-14.csv") << "23:59:59 in Nairobi";
  EXPECT_EQ(exportFileName(1765746000000), "products-2025-12-15.csv") << "midnight in Nairobi";
  EXPECT_EQ(fileSizeText(512), "512 B");
  // Sizes go up in steps of 1024, with one decimal from KB on: 2048 / 1024 = 2.0, and 1572864 /
  // 1048576 = 1.5.
  EXPECT_EQ(fileSizeText(2048), "2.0 KB");
  EXPECT_EQ(fileSizeText(1572864), "1.5 MB");
}

TEST(Csv, TheSampleHasTheFortyTwoColumnsAndOneShirtInThreeVariants) {
  std::string sample = sampleImportCsv();
  std::vector<std::string> lines;
  std::size_t start = 0;
  // Splits at every line break without regard to quotes, which works as long as no sample cell
  // contains one. The loop stops at the last break, so the text after it is added separately
  // below.
  for (std::size_t at; (at = sample.find('\n', start)) != std::string::npos; start = at + 1)
    lines.push_back(sample.substr(start, at - start));
  lines.push_back(sample.substr(start));
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(importColumns().size(), 42u);
  EXPECT_EQ(lines[0], csvLine(importColumns()));
  EXPECT_TRUE(lines[1].rfind("\"Classic Cotton T-Shirt\",\"classic-cotton-t-shirt\"", 0) == 0);
  // The rows after the first leave the title blank and repeat the second column, which is what
  // ties the three variants to one shirt.
  EXPECT_TRUE(lines[2].rfind("\"\",\"classic-cotton-t-shirt\"", 0) == 0) << lines[2];
  EXPECT_TRUE(lines[3].rfind("\"\",\"classic-cotton-t-shirt\"", 0) == 0);
}

// Entities are decoded, <br> becomes a line break, blocks are set apart by a blank line, and list
// items start with a dash. Inline tags vanish but their text stays, while a script is dropped
// together with its content.
TEST(Description, MarkupIsReadAsPlainTextForThePreview) {
  EXPECT_EQ(descriptionToText("<p>Fresh &lt;daily&gt;<br><strong>Warm</strong> bread</p>"
                              "<ul><li>Soft</li><li>Sweet</li></ul>"),
            "Fresh <daily>\nWarm bread\n\n- Soft\n- Sweet");
  EXPECT_EQ(descriptionToText("<div>One</div><div>Two <em>too</em></div><script>x()</script>"),
            "One\n\nTwo too");
}

TEST(ProductList, NewestFirstReadsDatesAsDatesAndSearchesTitleVendorAndCategory) {
  auto row = [](std::string id, std::string title, std::string created, std::string brand = "") {
    json p = {{"_id", id}, {"title", title}, {"brand_name", brand}, {"category_id", "c2"}};
    if (!created.empty()) p["created_at"] = created;
    return std::make_shared<const json>(std::move(p));
  };
  // a and b are the same instant, since 14:03:09 at +03:00 is 11:03:09 in UTC, and d is one
  // millisecond later. Compared as plain text, b would come first.
  std::vector<Row> rows = {row("a", "Tea", "2025-12-15T11:03:09.000Z"),
                           row("b", "Rice", "2025-12-15T14:03:09+03:00", "Pishori Farms"),
                           row("c", "Salt", "not a date"),
                           row("d", "Oil", "2025-12-15T11:03:09.001Z")};
  // The category name comes from this callback; the records hold just the id "c2". Finding "groc"
  // below therefore shows that the callback's answer is part of the search text.
  ProductIndex index(rows, [](const json&) { return std::string("Groceries"); });
  auto ids = [&](const std::vector<std::uint32_t>& order) {
    std::string out;
    for (auto i : order)
      out += (*index.row(i))["_id"].get<std::string>();
    return out;
  };
  EXPECT_EQ(ids(index.select("", SortKey::Date, true)), "dabc")
      << "one instant in two forms keeps the loaded order; an unreadable date is last";
  // Ascending by title is Oil, Rice, Salt, Tea. It is read backwards from the stored descending
  // order, so this also covers the reverse walk in select().
  EXPECT_EQ(ids(index.select("", SortKey::Title, false)), "dbca");
  EXPECT_EQ(ids(index.select("PISHORI", SortKey::Date, true)), "b");
  EXPECT_EQ(ids(index.select("groc", SortKey::Date, true)), "dabc");
}

} // namespace
} // namespace vx::products
