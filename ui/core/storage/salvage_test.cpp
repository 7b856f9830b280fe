// A damaged profile database gives back its queue and settings when it is opened.
#include "ui/core/storage/database.h"
#include "ui/core/storage/keys.h"
#include "ui/core/storage/local_storage.h"
#include "ui/core/storage/salvage.h"
#include "ui/core/storage/sync_persistence.h"
#include "ui/core/storage/test_profile.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace vx::storage {
namespace {

using nlohmann::json;
using testing::LogCapture;
using testing::TempProfile;

json saleEntry(int n, std::size_t noteLength = 20) {
  return {{"id", "mut-" + std::to_string(n)},
          {"table", "orders"},
          {"op", "upsert"},
          {"row", {{"_id", "order-" + std::to_string(n)}, {"note", std::string(noteLength, 'n')}}},
          {"account", "seller-1"}};
}

std::vector<std::string> queuedIds(Database& db) {
  std::vector<std::string> ids;
  for (const auto& entry : SyncPersistence(db).loadOutbox())
    ids.push_back(entry.value("id", ""));
  return ids;
}

void truncateToHalf(const std::filesystem::path& file) {
  std::filesystem::resize_file(file, std::filesystem::file_size(file) / 2);
}

void overwriteHeader(const std::filesystem::path& file) {
  std::fstream f(file, std::ios::binary | std::ios::in | std::ios::out);
  const std::string junk(100, '\x5a');
  f.write(junk.data(), static_cast<std::streamsize>(junk.size()));
}

// A profile with queued sales (some far longer than a page, so they run over overflow pages),
// settings, a pull time and a set-aside entry; closed, so everything is in the main file.
void fillProfile(const std::filesystem::path& dir, const std::vector<json>& entries) {
  Database db(dir);
  ASSERT_TRUE(db.available());
  SyncPersistence sync(db);
  ASSERT_TRUE(sync.putOutboxEntries(entries));
  LocalStorage local(db);
  local.setItem("seller_data", R"({"_id":"seller-1"})");
  local.setItem("pos_printer_config", R"({"width":58})");
  local.setItem(syncStoredKey(KEYS.meta), R"({"lastPulledAt":"2025-12-15T11:00:00.000Z"})");
  std::vector<json> rows;
  for (int i = 0; i < 5; ++i)
    rows.push_back({{"_id", "p" + std::to_string(i)}, {"title", "Sugar"}});
  ASSERT_TRUE(sync.replaceTable("products", rows));
}

TEST(Salvage, ADamagedDatabaseOpensWithItsQueueAndSettingsBack) {
  struct Case {
    const char* name;
    std::function<void(const std::filesystem::path&)> damage;
    std::vector<std::string> back;
    std::size_t unreadable;
  };
  // Cut in half, the file loses the long sale's overflow pages (they were added last): its row is
  // still found, so it is counted as unreadable, and the other two come back.
  const Case cases[] = {{"truncated to half", truncateToHalf, {"mut-1", "mut-3"}, 1},
                        {"header overwritten", overwriteHeader, {"mut-1", "mut-2", "mut-3"}, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempProfile tmp;
    // Three sales, one of them 20 KB (five overflow pages).
    const std::vector<json> entries = {saleEntry(1), saleEntry(2, 20000), saleEntry(3)};
    fillProfile(tmp.dir(), entries);
    c.damage(tmp.dir() / Database::kFileName);

    LogCapture logs;
    Database db(tmp.dir());
    ASSERT_TRUE(db.available());
    ASSERT_TRUE(db.recovery().has_value()) << "the damage was seen";
    const auto& report = *db.recovery();
    EXPECT_TRUE(report.restored);
    EXPECT_TRUE(std::filesystem::exists(report.keptAs)) << "the damaged file is kept";
    EXPECT_EQ(report.queuedSales, c.back.size());
    EXPECT_EQ(report.unreadable, c.unreadable);
    EXPECT_EQ(queuedIds(db), c.back) << "in their order, with their mutation ids";
    const auto queued = SyncPersistence(db).loadOutbox();
    if (c.unreadable == 0 && queued.size() == 3) {
      EXPECT_EQ(queued[1], entries[1]) << "the long entry came back whole";
    }

    LocalStorage local(db);
    EXPECT_EQ(local.getItem("seller_data"), R"({"_id":"seller-1"})");
    EXPECT_EQ(local.getItem("pos_printer_config"), R"({"width":58})");
    EXPECT_FALSE(local.getItem(syncStoredKey(KEYS.meta)))
        << "the tables are not taken back, so the next pull must be a full one";
    EXPECT_TRUE(SyncPersistence(db).loadTable("products").empty());
    EXPECT_EQ(logs.count(std::to_string(c.back.size()) + " queued sale(s)"), 1u);
  }
}

TEST(Salvage, CommittedWorkStillInTheWalIsRead) {
  TempProfile tmp;
  const auto file = tmp.dir() / Database::kFileName;
  const auto crashed = tmp.root() / "crashed";
  {
    Database db(tmp.dir());
    ASSERT_TRUE(db.available());
    // Kept from checkpointing, as after a crash: the queue lives only in the -wal file.
    sqlite3_wal_autocheckpoint(db.handle(), 0);
    ASSERT_TRUE(
        SyncPersistence(db).putOutboxEntries(std::vector<json>{saleEntry(1), saleEntry(2, 20000)}));
    std::filesystem::copy_file(file.string() + "-wal", crashed.string() + "-wal");
  }
  // The main file is lost entirely; the log alone still holds both sales.
  { std::ofstream(crashed) << std::string(4096, '\0'); }
  auto found = salvageProfile(crashed, crashed.string() + "-wal");
  ASSERT_EQ(found.outbox.size(), 2u);
  EXPECT_EQ(found.outbox[0].id, "mut-1");
  EXPECT_EQ(json::parse(found.outbox[1].json), saleEntry(2, 20000));
  EXPECT_EQ(found.unreadableOutboxRows, 0u);
}

TEST(Salvage, AFileOfNoiseOpensEmptyAndSaysNothingWasFound) {
  TempProfile tmp;
  std::filesystem::create_directories(tmp.dir());
  {
    std::ofstream garbage(tmp.dir() / Database::kFileName, std::ios::binary);
    garbage << std::string(3 * 4096, '\x0d'); // every byte a leaf-page marker
  }
  Database db(tmp.dir());
  ASSERT_TRUE(db.available());
  ASSERT_TRUE(db.recovery().has_value());
  EXPECT_EQ(db.recovery()->queuedSales + db.recovery()->queuedChanges, 0u);
  EXPECT_TRUE(queuedIds(db).empty());
}

} // namespace
} // namespace vx::storage
