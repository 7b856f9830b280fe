// Render + serialise of a screen with 1,000 rows, the cost the interface pays on every
// keystroke that changes such a screen (budget: 5 ms), and the row count of a 50,000-row
// windowed list.
#include "ui/runtime/app.h"
#include "ui/runtime/context.h"
#include "ui/runtime/loop.h"
#include "ui/runtime/view.h"
#include "ui/screens/dev/dev_screens.h"

#include <benchmark/benchmark.h>
#include <cstdlib>

namespace {

using namespace vx;

// Acknowledges every render at once and keeps nothing: only the interface's own work counts.
class DiscardingView final : public ui::View {
public:
  // The acknowledgement is delivered from inside send, before it returns, so no render waits for a
  // page to answer. Messages other than renders are counted and dropped.
  void send(std::string message) override {
    bytes += message.size();
    // The 6 added to this position below is the length of the quoted key with its colon. In a
    // message holding "seq":12, the text from there up to the comma is 12, and the ack carries it
    // back. The position is used only for renders, so a message without the key does no harm.
    auto seq = message.find("\"seq\":");
    // The first test looks only at the start of the message; the second searches the whole text,
    // for a render whose type is not the first key.
    if (message.rfind("{\"t\":\"render\"", 0) == 0 ||
        message.find("\"t\":\"render\"") != std::string::npos) {
      std::string ack = "{\"t\":\"ack\",\"seq\":" +
                        message.substr(seq + 6, message.find_first_of(",}", seq + 6) - seq - 6) +
                        "}";
      deliver(ack);
    }
  }
  void deliverFromPage(std::string message) { deliver(std::move(message)); }
  std::size_t bytes = 0;
};

struct Fixture {
  // The routes are filled before the app is built on them. The hello message names the path to
  // open, and running the loop until idle leaves a rendered tree for lastTree to return.
  explicit Fixture(const std::string& path) {
    ::setenv("VENDRIX_TESTING", "1", 1);
    screens::defineDevRoutes(routes);
    app = std::make_unique<ui::App>(loop, view, routes);
    view.deliverFromPage(R"({"t":"hello","path":")" + path + R"(","width":1280,"height":800})");
    loop.runUntilIdle();
  }
  // Members are destroyed in reverse order, so the app goes first, while the loop, view and routes
  // it was given still exist; the loop likewise goes before its clock.
  ui::VirtualClock clock;
  ui::Loop loop{clock};
  ui::Context context;
  DiscardingView view;
  ui::RouteTable routes;
  std::unique_ptr<ui::App> app;
};

} // namespace

static void BM_RenderThousandRowsAfterAKeystroke(benchmark::State& state) {
  Fixture f("/__dev/rows?count=1000");
  const vx::html::Node* filter = nullptr;
  std::string filterId;
  std::function<void(const vx::html::Node&)> find = [&](const vx::html::Node& n) {
    if (auto id = n.attr("id"); id && *id == "filter") filter = &n;
    for (const auto& c : n.children())
      find(c);
  };
  std::uint64_t n = 0;
  std::string text;
  for (auto _ : state) {
    // The node belongs to the last rendered tree, so the field and its handler id are looked up
    // again on each pass. That walk over the tree is part of the measured time.
    filter = nullptr;
    find(f.app->lastTree());
    filterId = f.app->handlerIdOf(&filter->handlers().front());
    text += 'a';
    // The value differs from the previous one on every pass: it grows to 30 letters, and the 31st
    // starts it again at one.
    if (text.size() > 30) text = "a";
    f.view.deliverFromPage(R"({"t":"event","n":)" + std::to_string(++n) + R"(,"h":")" + filterId +
                           R"(","type":"input","value":")" + text + R"("})");
    f.loop.runUntilIdle();
  }
  // The average includes what the fixture sent for the first render, which weighs less as the
  // iterations grow.
  state.counters["html_kB"] =
      static_cast<double>(f.view.bytes) / 1024.0 / static_cast<double>(state.iterations());
}
BENCHMARK(BM_RenderThousandRowsAfterAKeystroke)->Unit(benchmark::kMillisecond);

static void BM_WindowedListOfFiftyThousandRows(benchmark::State& state) {
  Fixture f("/__dev/rows?count=50000&windowed=1");
  std::size_t rows = 0;
  std::function<void(const vx::html::Node&)> count = [&](const vx::html::Node& n) {
    if (auto c = n.attr("class"); c && *c == "vlist-row") ++rows;
    for (const auto& child : n.children())
      count(child);
  };
  for (auto _ : state) {
    f.app->invalidate();
    f.loop.runUntilIdle();
  }
  // Counted once, after the loop, so that the walk is not timed.
  count(f.app->lastTree());
  state.counters["dom_rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_WindowedListOfFiftyThousandRows)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
