/*
 * Checks the seeded demo shop mostly from outside, through the HTTP routes of a test harness that
 * signs in and reads records back as JSON. Barcodes are tested first on known codes, then across
 * the whole catalogue together with the stock sums. Further tests compare record counts with the
 * seed tables, move the sandbox clock to let a pending tax receipt arrive, and compare two
 * separately seeded shops. The last one opens a data file twice to see what survives a restart.
 * Expected ids, titles and counts are written out, so a change to the seed tables usually needs a
 * change here.
 */
#include "sandbox/sandbox_test_support.h"

#include <filesystem>
#include <gmock/gmock.h>
#include <sys/stat.h>

namespace vx::sandbox {
namespace {

using testing::bodyOf;
using testing::Harness;
using testing::json;

// Written out here rather than shared with the seed, so that a wrong check digit shows.
bool validEan13(const std::string& code) {
  // Comes first because the last line reads code[12].
  if (code.size() != 13) return false;
  int sum = 0;
  for (int i = 0; i < 12; ++i) {
    if (code[i] < '0' || code[i] > '9') return false;
    sum += (code[i] - '0') * (i % 2 == 0 ? 1 : 3);
  }
  // If the thirteenth character is not a digit, the difference falls outside 0 to 9 and the
  // comparison fails, so it needs no check of its own.
  return (10 - sum % 10) % 10 == code[12] - '0';
}

TEST(Ean13, CheckDigitOfKnownCodes) {
  EXPECT_EQ(ean13("400638133393"), "4006381333931");
  EXPECT_EQ(ean13("590123412345"), "5901234123457");
  EXPECT_TRUE(validEan13("4006381333931"));
  // The same code with its last digit off by one shows that the checker can also say no.
  EXPECT_FALSE(validEan13("4006381333932"));
}

TEST(DemoShop, CatalogueHasValidBarcodesStockPerBranchAndVariants) {
  Harness h;
  std::string token = h.signIn();
  // The limit of 100 fits all 40 products on one page, and ascending creation date puts product 1
  // first.
  json products =
      bodyOf(h.get("/products/me?limit=100&sort=created_at&sort_dir=asc", token))["products"];
  // An assertion that stops the test, since the lines below index into the list.
  ASSERT_EQ(products.size(), 40u);
  EXPECT_EQ(products[0]["_id"], "665002000000000000000001");
  EXPECT_EQ(products[0]["title"], "White Sugar 1kg");
  EXPECT_EQ(products[0]["barcode"], "6161234000014");
  // Shared by products and variants, so a code used twice anywhere in the catalogue makes insert
  // report false.
  std::set<std::string> barcodes;
  int withVariants = 0;
  for (const auto& p : products) {
    SCOPED_TRACE(p["title"].get<std::string>());
    EXPECT_GT(p["price"].get<double>(), 0);
    EXPECT_EQ(p["currency"], "KES");
    int branches = 0;
    for (const auto& row : p["inventory_locations"])
      branches += row["available"].get<int>();
    EXPECT_EQ(p["inventory_locations"].size(), 2u);
    // Two sums must agree with stock: the branch rows here and, for products with variants, the
    // variants' own stock below.
    EXPECT_EQ(p["stock"], branches);
    if (!p["variants"].empty()) {
      ++withVariants;
      int sum = 0;
      for (const auto& v : p["variants"]) {
        EXPECT_TRUE(validEan13(v["barcode"])) << v["barcode"];
        EXPECT_TRUE(barcodes.insert(v["barcode"]).second);
        EXPECT_FALSE(v["options"].empty());
        sum += v["stock"].get<int>();
      }
      EXPECT_EQ(p["stock"], sum);
      EXPECT_FALSE(p.contains("barcode"));
    } else {
      EXPECT_TRUE(validEan13(p["barcode"])) << p["barcode"];
      EXPECT_TRUE(barcodes.insert(p["barcode"]).second);
    }
  }
  EXPECT_EQ(withVariants, 5);
  json shirt = bodyOf(h.get("/products/" + demo::productId(34), token));
  EXPECT_EQ(shirt["variants"][0]["options"], json({{"Size", "S"}, {"Colour", "Black"}}));
  EXPECT_EQ(shirt["variants"][0]["name"], "S / Black");
}

TEST(DemoShop, TheRestOfTheShopIsThere) {
  Harness h;
  std::string token = h.signIn();
  json seller = bodyOf(h.get("/sellers/me", token));
  EXPECT_EQ(seller["_id"], "665000000000000000000001");
  EXPECT_EQ(seller["city"], "Nairobi");
  EXPECT_EQ(seller["split_payments"], true);
  json locations = bodyOf(h.get("/sellers/me/locations", token));
  ASSERT_EQ(locations.size(), 2u);
  EXPECT_EQ(bodyOf(h.get("/buyers?limit=50", token))["total"], 8);
  EXPECT_EQ(bodyOf(h.get("/suppliers", token))["suppliers"].size(), 3u);
  // Counts all the seeded orders, including the draft and the cancelled one.
  EXPECT_EQ(bodyOf(h.get("/orders?limit=50", token))["total"], 8);
  EXPECT_EQ(bodyOf(h.get("/staff", token))["staff"].size(), 2u);
  EXPECT_EQ(bodyOf(h.get("/vouchers", token))["total"], 3);
  EXPECT_EQ(bodyOf(h.get("/collections", token))["collections"].size(), 2u);

  // The newest seeded sale receives its tax receipt on the sandbox clock.
  std::string newest = "665007000000000000000006";
  // This id is order 6, the one row in the seed table whose receipt starts as "pending".
  EXPECT_EQ(bodyOf(h.get("/orders/" + newest, token))["order"]["etims_sync_status"], "pending");
  // Moving the clock does not deliver the receipt by itself; runDueWork then carries out what has
  // fallen due. The delay in the harness options must not exceed these 5000 ms.
  h.clock.advance(5000);
  h.sandbox.runDueWork();
  EXPECT_EQ(bodyOf(h.get("/orders/" + newest, token))["order"]["etims_sync_status"], "synced");
}

// Compares ids, barcodes and variants, and leaves out creation times, which depend on each
// harness's clock.
TEST(DemoShop, SeedingIsDeterministic) {
  Harness a, b;
  json first = bodyOf(a.get("/products/me?limit=100", a.signIn()));
  json second = bodyOf(b.get("/products/me?limit=100", b.signIn()));
  ASSERT_EQ(first["products"].size(), second["products"].size());
  for (std::size_t i = 0; i < first["products"].size(); ++i) {
    EXPECT_EQ(first["products"][i]["_id"], second["products"][i]["_id"]);
    EXPECT_EQ(first["products"][i]["barcode"], second["products"][i]["barcode"]);
    EXPECT_EQ(first["products"][i]["variants"], second["products"][i]["variants"]);
  }
}

// Runs the sandbox twice on one data file with different passwords. Data and the session token
// must carry over, while the first password must stop working.
TEST(DataFile, KeepsTheShopAndItsTokensAcrossRestartsButNotThePassword) {
  // The process id keeps test runs going on at the same time apart. Removing the directory first
  // clears what an earlier run with the same id may have left.
  auto dir = std::filesystem::temp_directory_path() /
             ("vendrix-sandbox-test-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  SandboxOptions options;
  options.dataPath = (dir / "shop.db").string();
  std::string token;
  {
    // The inner block ends the first harness before the second one opens the same file.
    SandboxOptions first = options;
    first.demoPassword = "First-Run-Pass-1";
    Harness h(first);
    token = h.signInSession(demo::kOwnerEmail, "First-Run-Pass-1").value("token", "");
    ASSERT_FALSE(token.empty());
    ASSERT_EQ(h.patch("/buyers/" + demo::customerId(1), {{"notes", "kept"}}, token)->status, 200);
  }
  struct stat info {};
  ASSERT_EQ(stat(options.dataPath.c_str(), &info), 0);
  // The mask keeps the permission bits and drops the file type. 0600 lets the owner read and write
  // and gives nobody else access.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  {
    SandboxOptions second = options;
    second.demoPassword = "Second-Run-Pass-2";
    Harness h(second);
    // Uses the token from the first run without signing in again, and reads back the note written
    // then.
    EXPECT_EQ(bodyOf(h.get("/buyers/" + demo::customerId(1), token))["customer"]["notes"], "kept");
    EXPECT_EQ(
        h.post("/auth/login", {{"email", demo::kOwnerEmail}, {"password", "First-Run-Pass-1"}})
            ->status,
        401);
    // A second seeding would show up as a total other than 40.
    EXPECT_EQ(bodyOf(h.get("/products/me", token))["total"], 40) << "seeded once";
  }
  std::filesystem::remove_all(dir);
}

} // namespace
} // namespace vx::sandbox
