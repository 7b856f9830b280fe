// The till with a 50,000-product catalogue: the time from a keyboard-wedge scan to the render of
// the updated cart (the code looked up in the synced products, the line added, the screen
// rendered and serialised), for a product-level code near the end of the catalogue and for a
// variant's code; the lookup alone, through the till's code index and as findByCode over the
// whole list; and what a new version of the products table (one changed row) costs the till.
#include "ui/core/api/requester.h"
#include "ui/core/session/auth_store.h"
#include "ui/core/storage/database.h"
#include "ui/core/sync/sync_tables.h"
#include "ui/runtime/app.h"
#include "ui/runtime/context.h"
#include "ui/runtime/loop.h"
#include "ui/runtime/view.h"
#include "ui/scanning/find_by_code.h"
#include "ui/screens/pos/pos_routes.h"
#include "ui/screens/pos/pos_screen.h"
#include "ui/screens/pos/sellable_catalogue.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <fmt/format.h>
#include <functional>

namespace {

using namespace vx;
using nlohmann::json;

constexpr int kProducts = 50000;

// Acknowledges every render at once: only the interface's own work counts.
class DiscardingView final : public ui::View {
public:
  void send(std::string message) override {
    bytes += message.size();
    if (message.find("\"t\":\"render\"") == std::string::npos) return;
    auto seq = message.find("\"seq\":");
    deliver("{\"t\":\"ack\",\"seq\":" +
            message.substr(seq + 6, message.find_first_of(",}", seq + 6) - seq - 6) + "}");
  }
  void fromPage(std::string message) { deliver(std::move(message)); }
  std::size_t bytes = 0;
};

std::string productId(int i) {
  return fmt::format("665002{:018x}", i);
}

// Every tenth product has three variants with codes of their own.
json productRow(int i) {
  json p = {{"_id", productId(i)},
            {"title", fmt::format("Product {:05} Kilimani", i)},
            {"price", 100.0 + i % 900},
            {"status", i % 97 == 0 ? "draft" : "active"},
            {"stock", 12},
            {"sku", fmt::format("SKU-{:06}", i)},
            {"barcode", fmt::format("61612{:08}", i)},
            {"collection_ids", json::array({"c1"})},
            {"updated_at", "2025-12-15T08:00:00.000Z"}};
  json variants = json::array();
  if (i % 10 == 0) {
    for (int v = 0; v < 3; ++v)
      variants.push_back({{"_id", fmt::format("{}{}", productId(i).substr(0, 23), v)},
                          {"name", v == 0   ? "S"
                                   : v == 1 ? "M"
                                            : "L"},
                          {"price", 120.0},
                          {"stock", 4},
                          {"sku", fmt::format("SKU-{:06}-{}", i, v)},
                          {"barcode", fmt::format("71612{:06}{:02}", i, v)},
                          {"is_active", true}});
  }
  p["variants"] = variants;
  return p;
}

struct Till {
  Till() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vx-posbench-XXXXXX").string();
    root = ::mkdtemp(pattern.data());
    context.put(std::make_shared<storage::Database>(root / "profile"));
    // Nothing listens there: the till's background requests fail at once, on loopback only.
    api::api().setBackendUrl("http://127.0.0.1:9");
    session::useAuthStore().set([](session::AuthState& s) {
      s.isReady = true;
      s.isAuthenticated = true;
      s.token = "bench";
      s.seller = {{"_id", "665000000000000000000001"}, {"store_name", "Kilimani Corner Store"}};
    });
    std::vector<json> rows;
    rows.reserve(kProducts);
    for (int i = 1; i <= kProducts; ++i)
      rows.push_back(productRow(i));
    sync::getTableStore("products").applyRows(std::move(rows));
    pos::definePosRoutes(routes);
    app = std::make_unique<ui::App>(loop, view, routes);
    view.fromPage(R"({"t":"hello","path":"/pos","width":1366,"height":820})");
    view.fromPage(R"({"t":"fonts"})");
    loop.runUntilIdle();
  }
  ~Till() {
    app.reset();
    std::filesystem::remove_all(root);
  }

  // The id the page knows the wedge's scan handler by, in the last render.
  std::string scanHandler() {
    std::string found;
    std::function<void(const html::Node&)> walk = [&](const html::Node& n) {
      for (const auto& h : n.handlers())
        if (h.type == "scan") found = app->handlerIdOf(&h);
      for (const auto& c : n.children())
        walk(c);
    };
    walk(app->lastTree());
    return found;
  }

  void scan(const std::string& code) {
    view.fromPage(R"({"t":"event","n":)" + std::to_string(++events) + R"(,"h":")" + scanHandler() +
                  R"(","type":"scan","value":")" + code + R"("})");
    loop.runUntilIdle();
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

pos::PosScreen* screenOf(Till& t) {
  return dynamic_cast<pos::PosScreen*>(t.app->router().currentScreen());
}

void scanLoop(benchmark::State& state, const std::string& code) {
  Till till;
  auto* screen = screenOf(till);
  for (auto _ : state)
    till.scan(code);
  if (!screen || screen->cart().empty()) state.SkipWithError("the scans did not reach the cart");
  state.counters["html_kB"] =
      static_cast<double>(till.view.bytes) / 1024.0 / static_cast<double>(state.iterations());
}

void BM_ScanToCartRender_ProductCode(benchmark::State& state) {
  // Near the end of the catalogue: findByCode tries every variant of every product first.
  scanLoop(state, fmt::format("61612{:08}", kProducts - 1));
}
BENCHMARK(BM_ScanToCartRender_ProductCode)->Unit(benchmark::kMillisecond);

void BM_ScanToCartRender_VariantCode(benchmark::State& state) {
  scanLoop(state, fmt::format("71612{:06}{:02}", kProducts - 10, 1));
}
BENCHMARK(BM_ScanToCartRender_VariantCode)->Unit(benchmark::kMillisecond);

// The lookup alone: findByCode over every sellable product in order (what a scan would cost
// without the till's code index), and through the index.
void BM_FindByCodeOverTheWholeCatalogue(benchmark::State& state) {
  Till till;
  pos::SellableCatalogue catalogue;
  catalogue.update(sync::getTableStore("products").getSnapshot());
  std::vector<json> rows;
  for (const auto& row : catalogue.products())
    rows.push_back(*row);
  const std::string code = fmt::format("61612{:08}", kProducts - 1);
  for (auto _ : state) {
    auto match = scanning::findByCode(rows, code);
    if (!match) state.SkipWithError("no match");
    benchmark::DoNotOptimize(match);
  }
}
BENCHMARK(BM_FindByCodeOverTheWholeCatalogue)->Unit(benchmark::kMillisecond);

void BM_FindByCodeThroughTheIndex(benchmark::State& state) {
  Till till;
  pos::SellableCatalogue catalogue;
  catalogue.update(sync::getTableStore("products").getSnapshot());
  const std::string code = fmt::format("61612{:08}", kProducts - 1);
  for (auto _ : state) {
    auto match = catalogue.find(code);
    if (!match) state.SkipWithError("no match");
    benchmark::DoNotOptimize(match);
  }
}
BENCHMARK(BM_FindByCodeThroughTheIndex)->Unit(benchmark::kMicrosecond);

void BM_IndexANewVersionOfTheCatalogue(benchmark::State& state) {
  Till till;
  int n = 0;
  for (auto _ : state) {
    // One product changes: the till sorts and indexes the new version on its next render.
    json row = productRow(1);
    row["title"] = fmt::format("Product 00001 v{}", ++n);
    row["updated_at"] = fmt::format("2025-12-15T09:{:02}:00.000Z", n % 60);
    sync::getTableStore("products").applyRow(row);
    till.app->invalidate();
    till.loop.runUntilIdle();
  }
}
BENCHMARK(BM_IndexANewVersionOfTheCatalogue)->Unit(benchmark::kMillisecond)->Iterations(5);

// The catalogue's own share of that: a new version with one changed row.
void BM_CatalogueUpdateWithOneChangedRow(benchmark::State& state) {
  Till till;
  auto& table = sync::getTableStore("products");
  pos::SellableCatalogue catalogue;
  catalogue.update(table.getSnapshot());
  int n = 0;
  for (auto _ : state) {
    state.PauseTiming();
    json row = productRow(2);
    row["title"] = fmt::format("Product 00002 v{}", ++n);
    row["updated_at"] = fmt::format("2025-12-15T10:{:02}:00.000Z", n % 60);
    table.applyRow(row);
    auto snapshot = table.getSnapshot();
    state.ResumeTiming();
    catalogue.update(snapshot);
  }
}
BENCHMARK(BM_CatalogueUpdateWithOneChangedRow)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

BENCHMARK_MAIN();
