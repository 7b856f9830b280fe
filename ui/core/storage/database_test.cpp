/*
 * Exercises Database on real files, with a TempProfile for each scenario: file modes, the choice
 * of folder, schema versions, damaged files, unusable folders and nested transactions. Since
 * opening, migrating and recovering all happen in the constructor, tests that need a special
 * starting state build it on disk first and construct the Database afterwards.
 */
#include "ui/core/storage/data_directory.h"
#include "ui/core/storage/database.h"
#include "ui/core/storage/local_storage.h"
#include "ui/core/storage/schema.h"
#include "ui/core/storage/test_profile.h"

#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

namespace vx::storage {
namespace {

using testing::LogCapture;
using testing::ScopedEnv;
using testing::TempProfile;

unsigned modeOf(const std::filesystem::path& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  // The mask drops the file type bits, so a directory compares equal to plain 0700.
  return st.st_mode & 07777;
}

// Values come back as text, so numeric settings are compared with strings such as "2".
std::string pragma(Database& db, const char* sql) {
  auto st = db.prepare(sql);
  return st.step() ? st.text(0) : std::string();
}

TEST(Database, OpensAPrivateWalDatabaseWithFullSync) {
  TempProfile tmp;
  const auto dir = tmp.root() / "share" / "vendrix"; // parents missing too
  Database db(dir);
  ASSERT_TRUE(db.available());
  EXPECT_EQ(modeOf(dir), 0700u);
  EXPECT_EQ(modeOf(db.file()), 0600u);
  EXPECT_EQ(pragma(db, "PRAGMA journal_mode"), "wal");
  EXPECT_EQ(pragma(db, "PRAGMA synchronous"), "2"); // FULL
  EXPECT_EQ(db.schemaVersion(), kSchemaVersion);
}

TEST(Database, TightensALooserDirectoryTo0700) {
  // 0711 lets others enter but not list, and 0011 is still within the 0077 mask. 0700 is the case
  // where nothing needs changing.
  for (unsigned mode : {0755u, 0777u, 0750u, 0711u, 0700u}) {
    TempProfile tmp;
    ASSERT_EQ(::mkdir(tmp.dir().c_str(), 0700), 0);
    // mkdir's mode is cut by the umask (0777 under 022 becomes 0755), so the exact mode is set
    // with chmod.
    ASSERT_EQ(::chmod(tmp.dir().c_str(), mode), 0);
    Database db(tmp.dir());
    EXPECT_TRUE(db.available());
    EXPECT_EQ(modeOf(tmp.dir()), 0700u) << "from " << std::oct << mode;
  }
}

TEST(Database, DataDirectoryFollowsTheEnvironment) {
  struct Case {
    const char* vendrix;
    const char* xdg;
    const char* home;
    const char* expected;
  };
  // The rows go down the order of preference: the first has every variable competing, the third
  // shows that an empty VENDRIX_DATA_DIR is passed over, and the fourth that a relative XDG path
  // falls through to HOME.
  const Case cases[] = {
      {"/srv/demo", "/x/data", "/home/amina", "/srv/demo"},
      {nullptr, "/x/data", "/home/amina", "/x/data/vendrix"},
      {"", "/x/data", "/home/amina", "/x/data/vendrix"},
      {nullptr, "relative/data", "/home/amina", "/home/amina/.local/share/vendrix"},
      {nullptr, nullptr, "/home/amina", "/home/amina/.local/share/vendrix"},
  };
  for (const auto& c : cases) {
    ScopedEnv vendrix("VENDRIX_DATA_DIR", c.vendrix);
    ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
    ScopedEnv home("HOME", c.home);
    EXPECT_EQ(dataDirectory(), std::filesystem::path(c.expected));
  }
}

TEST(Database, MigratesAnOldLayoutAndLeavesANewerOneAlone) {
  // One version below the current schema and one above it: 0 must be brought up to kSchemaVersion,
  // the higher one must stay as stored.
  for (int stored : {0, kSchemaVersion + 5}) {
    TempProfile tmp;
    ASSERT_EQ(::mkdir(tmp.dir().c_str(), 0700), 0);
    {
      sqlite3* raw = nullptr;
      // Plain SQLite writes the file, so that its version is in place before Database sees it.
      ASSERT_EQ(sqlite3_open((tmp.dir() / "vendrix.db").c_str(), &raw), SQLITE_OK);
      const auto sql = "CREATE TABLE unrelated(x); PRAGMA user_version = " + std::to_string(stored);
      ASSERT_EQ(sqlite3_exec(raw, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
      sqlite3_close(raw);
    }
    // Has to exist before the Database, whose constructor is where the warning is logged.
    LogCapture logs;
    Database db(tmp.dir());
    ASSERT_TRUE(db.available());
    if (stored > kSchemaVersion) {
      EXPECT_EQ(db.schemaVersion(), stored);
      EXPECT_EQ(logs.count("newer Vendrix"), 1u);
      continue;
    }
    EXPECT_EQ(db.schemaVersion(), kSchemaVersion);
    // A successful write shows that migration created the storage tables next to the unrelated
    // one.
    EXPECT_TRUE(LocalStorage(db).setItem("kiosk_active", "1"));
  }
}

TEST(Database, AnUnreadableFileIsMovedAsideAndTheProfileStartsAfresh) {
  TempProfile tmp;
  ASSERT_EQ(::mkdir(tmp.dir().c_str(), 0700), 0);
  {
    std::ofstream garbage(tmp.dir() / "vendrix.db", std::ios::binary);
    // 8192 bytes of 'x' lack the SQLite header, so the first read reports SQLITE_NOTADB and the
    // constructor takes the move-aside path.
    garbage << std::string(8192, 'x');
  }
  LogCapture logs;
  Database db(tmp.dir());
  ASSERT_TRUE(db.available());
  EXPECT_TRUE(LocalStorage(db).setItem("kiosk_active", "1"));
  std::size_t movedAside = 0;
  // A moved -wal or -shm file would share this prefix and be counted too; here only the main file
  // existed.
  for (const auto& entry : std::filesystem::directory_iterator(tmp.dir()))
    movedAside += entry.path().filename().string().starts_with("vendrix.db.unreadable-") ? 1 : 0;
  EXPECT_EQ(movedAside, 1u);
  EXPECT_EQ(logs.count("moved aside"), 1u);
}

// Each case stops the constructor at a different step: the first in ensurePrivateDirectory,
// because the path is not a directory, the second in open(), because SQLite cannot open a folder
// as a file.
TEST(Database, SaysWhyWhenTheProfileCannotBeStoredAtAll) {
  struct Case {
    const char* name;
    std::function<void(const std::filesystem::path& dir)> block;
    const char* says;
  };
  // Tests run as root, so permissions would not stop them: something else stands in the way.
  const Case cases[] = {
      {"a file where the folder should be",
       [](const std::filesystem::path& dir) { std::ofstream(dir.string()) << "x"; },
       "cannot be used"},
      {"a folder where the database should be",
       [](const std::filesystem::path& dir) {
         std::filesystem::create_directories(dir / Database::kFileName);
       },
       "cannot be created or opened"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempProfile tmp;
    c.block(tmp.dir());
    Database db(tmp.dir());
    EXPECT_FALSE(db.available());
    EXPECT_NE(db.openFailure().find(c.says), std::string::npos) << db.openFailure();
    // Neither failure is reported as damage, so nothing is moved aside and no recovery report is
    // made.
    EXPECT_FALSE(db.recovery().has_value());
  }
}

TEST(Database, ATransactionStoresAllOrNothing) {
  TempProfile tmp;
  Database db(tmp.dir());
  LocalStorage local(db);
  // The inner transaction finishes before the throw, but releasing a savepoint only hands its
  // changes to the outer transaction, so "b" is lost together with "a".
  EXPECT_THROW(db.transaction([&] {
    local.setItem("a", "1");
    db.transaction([&] { local.setItem("b", "2"); });
    throw StorageError("disk full");
  }),
               StorageError);
  EXPECT_FALSE(local.getItem("a"));
  EXPECT_FALSE(local.getItem("b"));

  // Here the inner failure is caught inside the outer work: only the savepoint is undone, and the
  // outer commit still stores "a".
  db.transaction([&] {
    local.setItem("a", "1");
    try {
      db.transaction([&] {
        local.setItem("b", "2");
        throw StorageError("inner failed");
      });
    } catch (const StorageError&) {
    }
  });
  EXPECT_EQ(local.getItem("a"), "1");
  EXPECT_FALSE(local.getItem("b"));
}

} // namespace
} // namespace vx::storage
