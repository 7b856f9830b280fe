// The synced tables at catalogue scale: applying a pull of 50,000 product rows (time and peak
// memory), and what persisting one changed row of a 50,000-row table costs next to rewriting the
// whole table as one value, as a table kept under one storage key would have to.
#include "ui/core/storage/database.h"
#include "ui/core/storage/local_storage.h"
#include "ui/core/sync/sync_tables.h"
#include "ui/runtime/context.h"
#include "ui/runtime/loop.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fmt/format.h>
#include <malloc.h>
#include <memory>
#include <sys/resource.h>
#include <unistd.h>

namespace {

using nlohmann::json;
using namespace vx;

constexpr int kRows = 50000;

struct Profile {
  Profile() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vx-bench-XXXXXX").string();
    root = ::mkdtemp(pattern.data());
  }
  ~Profile() { std::filesystem::remove_all(root); }
  std::filesystem::path root;
};

// An interface of its own: loop on a virtual clock, context, profile database.
struct Interface {
  Interface() { context.put(std::make_shared<storage::Database>(profile.root / "p")); }
  Profile profile;
  ui::VirtualClock clock;
  ui::Loop loop{clock};
  ui::Context context;
};

// A product row of a realistic size (about 700 bytes of JSON).
json productRow(int i, int stock = 12) {
  std::string id = fmt::format("665002{:018x}", i);
  return {{"_id", id},
          {"seller_id", "665000000000000000000001"},
          {"title", fmt::format("Product {} — Kilimani Corner Store", i)},
          {"description",
           "A staple of the shop, sold by the piece or in cartons of twelve. Keep in "
           "a cool, dry place."},
          {"price", 185.0 + i % 50},
          {"compare_at", 0},
          {"cost_price", 150.0},
          {"stock", stock},
          {"low_stock_alert", 5},
          {"sku", fmt::format("SKU-{:06}", i)},
          {"barcode", fmt::format("6161234{:06}", i)},
          {"barcode_type", "ean13"},
          {"status", "active"},
          {"tax_class", "vat_16"},
          {"tax_inclusive", true},
          {"tags", {"grocery", "staples"}},
          {"images", {fmt::format("https://cdn.example/p/{}.jpg", i)}},
          {"created_at", "2025-12-01T08:00:00.000Z"},
          {"updated_at", "2025-12-15T11:03:09.000Z"}};
}

std::vector<json> catalogue() {
  std::vector<json> rows;
  rows.reserve(kRows);
  for (int i = 0; i < kRows; ++i)
    rows.push_back(productRow(i));
  return rows;
}

double peakRssMb() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0; // kilobytes on Linux
}

// Heap bytes in use right now (getrusage knows only the peak of the whole process).
double heapInUseMb() {
  return static_cast<double>(::mallinfo2().uordblks) / 1048576.0;
}

// A pull of 50,000 products arriving in pages of the given size (each page's rows taken over, as
// the engine does with a parsed page), then the coalesced write of the rows to the database.
void BM_ApplyPullOf50000Products(benchmark::State& state) {
  const auto pageSize = static_cast<std::size_t>(state.range(0));
  double applyMs = 0, writeMs = 0, rowsMb = 0, indexMb = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto ui = std::make_unique<Interface>();
    auto& products = sync::getTableStore("products");
    products.hydrate();
    const double empty = heapInUseMb();
    std::vector<std::vector<json>> pages;
    for (int at = 0; at < kRows; at += static_cast<int>(pageSize)) {
      pages.emplace_back();
      for (int i = at; i < std::min(kRows, at + static_cast<int>(pageSize)); ++i)
        pages.back().push_back(productRow(i));
    }
    const double before = heapInUseMb();
    rowsMb = before - empty;
    state.ResumeTiming();
    auto t0 = std::chrono::steady_clock::now();
    for (auto& page : pages)
      products.applyRows(std::move(page));
    auto t1 = std::chrono::steady_clock::now();
    products.flush();
    auto t2 = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(products.getSnapshot()->rows.size());
    state.PauseTiming();
    applyMs += std::chrono::duration<double, std::milli>(t1 - t0).count();
    writeMs += std::chrono::duration<double, std::milli>(t2 - t1).count();
    pages.clear();
    indexMb = heapInUseMb() - before;
    ui.reset();
    state.ResumeTiming();
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["apply_ms"] = applyMs / n;
  state.counters["write_ms"] = writeMs / n;
  state.counters["rows_MB"] = rowsMb;   // the parsed rows the table takes over
  state.counters["index_MB"] = indexMb; // what the table adds to hold and index them
  state.counters["peak_rss_MB"] = peakRssMb();
}
BENCHMARK(BM_ApplyPullOf50000Products)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(kRows)
    ->ArgName("page")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

double oneRowMicros = 0;
double wholeTableMicros = 0;

// One product's stock changes in a table of 50,000: its row, and only its row, is written.
void BM_PersistOneChangedRowOf50000(benchmark::State& state) {
  Interface ui;
  auto& products = sync::getTableStore("products");
  const std::vector<json> rows = catalogue();
  products.applyRows(rows);
  products.flush();
  int stock = 0;
  auto started = std::chrono::steady_clock::now();
  for (auto _ : state) {
    products.applyRow(productRow(42, stock++));
    products.flush();
  }
  oneRowMicros =
      std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - started)
          .count() /
      static_cast<double>(state.iterations());
}
BENCHMARK(BM_PersistOneChangedRowOf50000)->Unit(benchmark::kMicrosecond);

// The same change when the table is one stored value: the whole text is written again.
void BM_RewriteWholeTableOf50000AsOneValue(benchmark::State& state) {
  Interface ui;
  storage::LocalStorage local(ui.context.get<storage::Database>());
  json table = json::object();
  table["rows"] = catalogue();
  int stock = 0;
  auto started = std::chrono::steady_clock::now();
  for (auto _ : state) {
    table["rows"][42]["stock"] = stock++;
    benchmark::DoNotOptimize(local.setItem("bench.products_table", table.dump()));
  }
  wholeTableMicros =
      std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - started)
          .count() /
      static_cast<double>(state.iterations());
}
BENCHMARK(BM_RewriteWholeTableOf50000AsOneValue)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (oneRowMicros > 0 && wholeTableMicros > 0) {
    std::printf("\nOne changed row of %d, persisted row by row: %.1f us; the whole table as one "
                "value: %.1f ms; ratio %.0fx\n",
                kRows, oneRowMicros, wholeTableMicros / 1000.0, wholeTableMicros / oneRowMicros);
  }
  return 0;
}
