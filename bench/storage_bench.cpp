// What a durable commit costs on this machine: one outbox entry, one local-storage value, one
// changed row among many, each committed with synchronous=FULL (and NORMAL for comparison).
#include "ui/core/storage/local_storage.h"
#include "ui/core/storage/sync_persistence.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>

namespace {

using namespace vx::storage;
using nlohmann::json;

// A fresh directory for each benchmark run. mkdtemp writes the generated name over the X
// characters in place, so it needs the string's own writable buffer.
struct Profile {
  Profile() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vx-bench-XXXXXX").string();
    root = ::mkdtemp(pattern.data());
  }
  // Each benchmark declares its profile before the database, so the database is destroyed first
  // and its files are removed afterwards.
  ~Profile() { std::filesystem::remove_all(root); }
  std::filesystem::path root;
};

// SQLite keeps this setting per connection, so it is applied to the very database object the
// benchmark writes through, before its first write. Argument 1 selects FULL, 0 selects NORMAL.
void useSync(Database& db, const benchmark::State& state) {
  db.exec(state.range(0) ? "PRAGMA synchronous = FULL" : "PRAGMA synchronous = NORMAL");
}

// The ids run m0, m1, m2 and so on, so every pass adds a new entry and the outbox grows during the
// run. Building the JSON entry is timed along with the write.
void BM_OutboxAppend(benchmark::State& state) {
  Profile profile;
  Database db(profile.root / "p");
  useSync(db, state);
  SyncPersistence tables(db);
  int n = 0;
  for (auto _ : state) {
    std::string id = "m"; // not "m" + …: g++ 12 warns falsely (-Wrestrict) on that at -O2
    id += std::to_string(n++);
    json entry = {{"id", id},
                  {"table", "orders"},
                  {"op", "upsert"},
                  {"row", {{"_id", "o1"}, {"total", 54.97}}}};
    benchmark::DoNotOptimize(tables.putOutboxEntry(entry));
  }
}
BENCHMARK(BM_OutboxAppend)->Arg(1)->Arg(0)->ArgName("full");

// One key is written over and over, with a new number each time, so this measures replacing a
// value, not adding keys.
void BM_LocalStorageSet(benchmark::State& state) {
  Profile profile;
  Database db(profile.root / "p");
  useSync(db, state);
  LocalStorage local(db);
  int n = 0;
  for (auto _ : state)
    benchmark::DoNotOptimize(local.setItem("pos_printer_config", std::to_string(n++)));
}
BENCHMARK(BM_LocalStorageSet)->Arg(1)->Arg(0)->ArgName("full");

void BM_OneChangedRowOfTenThousand(benchmark::State& state) {
  Profile profile;
  Database db(profile.root / "p");
  useSync(db, state);
  SyncPersistence tables(db);
  std::vector<SyncPersistence::RowChange> rows;
  // The rows p0 to p9999 are collected first and written in a single call before the loop, outside
  // the timing.
  for (int i = 0; i < 10000; ++i) {
    std::string id = "p";
    id += std::to_string(i);
    rows.push_back(SyncPersistence::RowChange::upsert({{"_id", id}}));
  }
  (void)tables.writeRows("products", rows);
  int n = 0;
  for (auto _ : state) {
    // The id p42 is among the seeded rows, so the upsert changes an existing row, and the rising
    // stock makes its content differ on each pass.
    const SyncPersistence::RowChange one[] = {
        SyncPersistence::RowChange::upsert({{"_id", "p42"}, {"stock", n++}})};
    benchmark::DoNotOptimize(tables.writeRows("products", one));
  }
}
BENCHMARK(BM_OneChangedRowOfTenThousand)->Arg(1)->Arg(0)->ArgName("full");

} // namespace

BENCHMARK_MAIN();
