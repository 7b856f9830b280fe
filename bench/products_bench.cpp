// The Products tab with 50,000 products in the local table and no backend (the offline
// fallback): the time to render the list again, the time from a keystroke in the search to the
// new list, the time from a status tab to the list read again from the table (p50 and p95 of
// each), and how many rows the page receives.
#include "ui/core/api/requester.h"
#include "ui/core/storage/database.h"
#include "ui/core/sync/sync_tables.h"
#include "ui/runtime/app.h"
#include "ui/runtime/context.h"
#include "ui/runtime/loop.h"
#include "ui/runtime/view.h"
#include "ui/runtime/worker_pool.h"
#include "ui/screens/products/products_routes.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <filesystem>
#include <fmt/format.h>
#include <functional>
#include <memory>
#include <unistd.h>

namespace {

using nlohmann::json;
using namespace vx;

constexpr int kProducts = 50000;

// Acknowledges every render at once and keeps nothing: only the interface's own work counts.
class DiscardingView final : public ui::View {
public:
  void send(std::string message) override {
    if (message.find("\"t\":\"render\"") == std::string::npos) return;
    auto at = message.find("\"seq\":");
    std::string seq = message.substr(at + 6, message.find_first_of(",}", at + 6) - at - 6);
    deliver("{\"t\":\"ack\",\"seq\":" + seq + "}");
  }
  void fromPage(const std::string& message) { deliver(message); }
};

json productRow(int i) {
  static const char* kWords[] = {"Sugar", "Maize Meal", "Tea",   "Soap",  "Rice",    "Cooking Oil",
                                 "Flour", "Milk",       "Bread", "Juice", "Candles", "Batteries"};
  static const char* kBrands[] = {"Kilimani Pantry", "Safi Home", "Mwanga", "Shamba Fresh"};
  return {{"_id", fmt::format("665002{:018x}", i)},
          {"title", fmt::format("{} {}g pack {}", kWords[i % 12], 100 + i % 900, i)},
          {"description", "<p>A staple of the shop, sold by the piece or in cartons.</p>"},
          {"price", 50.0 + i % 2000},
          {"stock", i % 17 == 0 ? 0 : i % 90},
          {"status", i % 25 == 0 ? "draft" : "active"},
          {"brand_name", kBrands[i % 4]},
          {"sku", fmt::format("SKU-{:06}", i)},
          {"currency", "KES"},
          {"created_at", fmt::format("2025-{:02}-{:02}T10:{:02}:{:02}.000Z", 1 + i % 12, 1 + i % 28,
                                     i % 60, (i / 60) % 60)},
          {"updated_at", "2025-12-01T10:00:00.000Z"}};
}

struct Bench {
  Bench() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vx-bench-XXXXXX").string();
    root = ::mkdtemp(pattern.data());
    context.put(std::make_shared<storage::Database>(root / "profile"));
    std::vector<json> rows;
    rows.reserve(kProducts);
    for (int i = 0; i < kProducts; ++i)
      rows.push_back(productRow(i));
    sync::getTableStore("products").hydrate();
    sync::getTableStore("products").applyRows(std::move(rows));
    // Nothing listens here: the backend cannot be reached, so the tab falls back on the table.
    api::api().setBackendUrl("http://127.0.0.1:9");
    products::defineProductRoutes(routes);
    app = std::make_unique<ui::App>(loop, view, routes);
    view.fromPage(R"({"t":"hello","path":"/products","width":1440,"height":900})");
    loop.settle(60000);
  }
  ~Bench() {
    app.reset();
    loop.runUntilIdle();
    std::filesystem::remove_all(root);
  }

  const html::Node* find(const std::function<bool(const html::Node&)>& pred) const {
    const html::Node* found = nullptr;
    std::function<void(const html::Node&)> walk = [&](const html::Node& n) {
      if (!found && pred(n)) found = &n;
      for (const auto& c : n.children())
        walk(c);
    };
    walk(app->lastTree());
    return found;
  }
  // One input event in the search field, as the page sends it, and everything it leads to.
  void type(const std::string& text) {
    const html::Node* search = find([](const html::Node& n) {
      auto label = n.attr("aria-label");
      return n.tag() == "input" && label && *label == "Search products";
    });
    std::string id = app->handlerIdOf(&search->handlers().front());
    view.fromPage(fmt::format(R"({{"t":"event","n":{},"h":"{}","type":"input","value":"{}"}})",
                              ++events, id, text));
    loop.settle(60000);
  }

  std::size_t rows() const {
    std::size_t n = 0;
    std::function<void(const html::Node&)> walk = [&](const html::Node& node) {
      if (auto c = node.attr("class"); c && *c == "vlist-row") ++n;
      for (const auto& child : node.children())
        walk(child);
    };
    walk(app->lastTree());
    return n;
  }

  std::filesystem::path root;
  ui::VirtualClock clock;
  ui::Loop loop{clock};
  ui::Context context;
  DiscardingView view;
  ui::RouteTable routes;
  std::unique_ptr<ui::App> app;
  std::uint64_t events = 0;
};

Bench& bench() {
  static Bench b;
  return b;
}

void report(benchmark::State& state, std::vector<double> ms) {
  std::sort(ms.begin(), ms.end());
  if (ms.empty()) return;
  state.counters["p50_ms"] = ms[ms.size() / 2];
  state.counters["p95_ms"] = ms[std::min(ms.size() - 1, ms.size() * 95 / 100)];
  state.counters["dom_rows"] = static_cast<double>(bench().rows());
}

double millisSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
      .count();
}

} // namespace

static void BM_ProductsListRenderWithFiftyThousandCached(benchmark::State& state) {
  Bench& b = bench();
  std::vector<double> ms;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    b.app->invalidate();
    b.loop.runUntilIdle();
    ms.push_back(millisSince(start));
  }
  report(state, std::move(ms));
}
BENCHMARK(BM_ProductsListRenderWithFiftyThousandCached)->Unit(benchmark::kMillisecond);

static void BM_ProductsSearchKeystrokeWithFiftyThousandCached(benchmark::State& state) {
  Bench& b = bench();
  static const char* kTyped[] = {"s",  "su",  "sug",  "suga", "sugar", "sugar 1", "sugar 15", "r",
                                 "ri", "ric", "rice", "m",    "mw",    "mwa",     ""};
  std::vector<double> ms;
  std::size_t i = 0;
  for (auto _ : state) {
    std::string text = kTyped[i++ % std::size(kTyped)];
    auto start = std::chrono::steady_clock::now();
    b.type(text);
    ms.push_back(millisSince(start));
  }
  // The rows counted with the search cleared again: the whole list, windowed.
  b.type("");
  report(state, std::move(ms));
}
BENCHMARK(BM_ProductsSearchKeystrokeWithFiftyThousandCached)->Unit(benchmark::kMillisecond);

// A status tab pressed: page 1 fails (nothing listens), and the local table is read, sorted and
// indexed again (on the worker pool) until the list shows.
static void BM_ProductsOfflineFallbackWithFiftyThousandCached(benchmark::State& state) {
  Bench& b = bench();
  static const char* kTabs[] = {"Active", "All"};
  std::vector<double> ms;
  std::size_t i = 0;
  for (auto _ : state) {
    std::string name = kTabs[i++ % 2];
    const html::Node* tab = b.find([&](const html::Node& n) {
      auto role = n.attr("role");
      return role && *role == "tab" && n.textContent() == name;
    });
    std::string id = b.app->handlerIdOf(&tab->handlers().front());
    auto start = std::chrono::steady_clock::now();
    b.view.fromPage(
        fmt::format(R"({{"t":"event","n":{},"h":"{}","type":"click"}})", ++b.events, id));
    b.loop.settle(60000);
    ms.push_back(millisSince(start));
  }
  report(state, std::move(ms));
}
BENCHMARK(BM_ProductsOfflineFallbackWithFiftyThousandCached)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
