// The cash sale at the till's payment sheet: the time from pressing "Confirm cash" to the sale
// being durable in the outbox (the manual time), and to the receipt bytes reaching the receipt
// printer, a listener on 127.0.0.1 (the counter receipt_ms).
#include "host/printing/command_dispatch.h"
#include "host/printing/loopback_test_support.h"
#include "ui/core/api/requester.h"
#include "ui/core/session/auth_store.h"
#include "ui/core/storage/database.h"
#include "ui/core/sync/outbox.h"
#include "ui/printing/printer_store.h"
#include "ui/runtime/app.h"
#include "ui/runtime/context.h"
#include "ui/runtime/host_commands.h"
#include "ui/runtime/loop.h"
#include "ui/runtime/view.h"
#include "ui/screens/pos/pos_routes.h"
#include "ui/screens/pos/tender_entry.h"

#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <filesystem>
#include <functional>
#include <poll.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace vx;
using nlohmann::json;
using Clock = std::chrono::steady_clock;

// Stands in for the window without drawing anything: it answers each render message with an ack so
// the app can go on to its next render, and drops every other message. fromPage injects messages
// as though the page had sent them.
class DiscardingView final : public ui::View {
public:
  void send(std::string message) override {
    if (message.find("\"t\":\"render\"") == std::string::npos) return;
    // The number starts 6 characters past the match, the length of "seq": with its quotes and
    // colon, and ends at the next comma or brace, so "seq":12, is acknowledged as 12.
    auto seq = message.find("\"seq\":");
    deliver("{\"t\":\"ack\",\"seq\":" +
            message.substr(seq + 6, message.find_first_of(",}", seq + 6) - seq - 6) + "}");
  }
  void fromPage(std::string message) { deliver(std::move(message)); }
};

// A receipt printer on loopback: notes when each job's bytes have all arrived.
class Printer {
public:
  Printer() : listener_(*printing::testing::LoopbackListener::open("127.0.0.1")) {
    thread_ = std::thread([this] { run(); });
  }
  // The poll in run() wakes at least every 50 ms to look at stop_, so the join does not hang
  // waiting for a connection that never comes.
  ~Printer() {
    stop_ = true;
    thread_.join();
  }
  int port() const { return listener_.port(); }
  int jobs() const { return jobs_.load(); }
  // Means something only after jobs() has gone up; before the first job it is the clock's epoch.
  Clock::time_point lastJobAt() const { return Clock::time_point(Clock::duration(lastAt_.load())); }

private:
  void run() {
    while (!stop_) {
      pollfd entry{listener_.fd(), POLLIN, 0};
      if (::poll(&entry, 1, 50) != 1) continue;
      printing::UniqueFd client(::accept4(listener_.fd(), nullptr, nullptr, SOCK_CLOEXEC));
      if (!client) continue;
      char buffer[65536];
      // The bytes are thrown away. The loop ends when the sender closes its side or a read fails,
      // so one connection counts as one job, complete at its close.
      while (::read(client.get(), buffer, sizeof buffer) > 0) {
      }
      // Stored before the count goes up: a thread that sees the new jobs() value is then sure to
      // read this job's time and not the previous one's.
      lastAt_ = Clock::now().time_since_epoch().count();
      ++jobs_;
    }
  }
  printing::testing::LoopbackListener listener_;
  std::atomic<bool> stop_{false};
  std::atomic<int> jobs_{0};
  std::atomic<Clock::rep> lastAt_{0};
  std::thread thread_;
};

// The whole till in one process, on a throwaway profile directory. The constructor puts the
// database, session, host commands and printer settings in place before it creates the app and
// plays the page's opening messages.
struct Till {
  explicit Till(int printerPort) {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "vx-tenderbench-XXXXXX").string();
    // mkdtemp writes the generated name over the X's, so the pattern has to be a modifiable
    // string.
    root = ::mkdtemp(pattern.data());
    context.put(std::make_shared<storage::Database>(root / "profile"));
    api::api().setBackendUrl("http://127.0.0.1:9"); // nothing listens: background calls fail fast
    session::useAuthStore().set([](session::AuthState& s) {
      s.isReady = true;
      s.isAuthenticated = true;
      s.token = "bench";
      s.seller = {{"_id", "665000000000000000000001"}, {"store_name", "Kilimani Corner Store"}};
    });
    // Runs the real host commands, so a receipt really travels over TCP to the Printer's listener,
    // and repacks their result as the answer the interface expects.
    ui::use<ui::HostCommands>().setDispatcher([](const std::string& name, const json& args) {
      auto result = printing::dispatchHostCommand(name, args);
      ui::HostAnswer answer;
      answer.ok = result.ok();
      if (answer.ok)
        answer.value = result.value();
      else
        answer.error = result.error();
      return answer;
    });
    printer::usePrinterStore().update([printerPort](printer::PrinterConfig& c) {
      c.enabled = true;
      c.host = "127.0.0.1";
      c.port = printerPort;
      // Makes the sale print by itself: the benchmark presses nothing between confirming and
      // waiting for the receipt.
      c.autoPrintOnSale = true;
    });
    sync::hydrateOutbox();
    pos::definePosRoutes(routes);
    app = std::make_unique<ui::App>(loop, view, routes);
    view.fromPage(R"({"t":"hello","path":"/pos","width":1366,"height":820})");
    view.fromPage(R"({"t":"fonts"})");
    loop.runUntilIdle();
  }
  ~Till() {
    // Members are destroyed only after this body has run, so the app is reset by hand to be gone
    // before its profile directory is deleted.
    app.reset();
    std::filesystem::remove_all(root);
  }

  // Leaves the payment sheet open for a cart of 2 x 185 = 370, the amount in the "Confirm cash"
  // label the benchmark looks for. A changed price or quantity has to be matched there.
  void openSheet() {
    pos::TenderRequest request;
    pos::CartLine line;
    line.key = line.product_id = "665002000000000000000001";
    line.title = "White Sugar 1kg";
    line.price = 185;
    line.quantity = 2;
    request.cart.lines.push_back(line);
    request.sellerId = "665000000000000000000001";
    // The request is a parameter, not a capture: the coroutine's frame keeps its parameters, while
    // captures would die with this temporary lambda at the first suspension.
    app->spawn([](pos::TenderRequest r) -> ui::Task<void> {
      co_await pos::openTenderSheet(std::move(r));
    }(std::move(request)));
    loop.runUntilIdle();
  }

  // Presses the button the person would read as `name` in the last render.
  bool click(const std::string& name) {
    std::string id;
    std::function<void(const html::Node&)> walk = [&](const html::Node& n) {
      if (n.tag() == "button") {
        const std::string* label = n.attr("aria-label");
        // Either the aria-label or the whole text must match exactly. If several buttons match,
        // the last one in tree order wins, because id is overwritten.
        if ((label && *label == name) || n.textContent() == name)
          for (const auto& h : n.handlers())
            if (h.type == "click") id = app->handlerIdOf(&h);
      }
      for (const auto& c : n.children())
        walk(c);
    };
    walk(app->lastTree());
    if (id.empty()) return false;
    // Each event gets the next number, and running the loop until idle lets the following click
    // search the tree this one produced.
    view.fromPage(R"({"t":"event","n":)" + std::to_string(++events) + R"(,"h":")" + id +
                  R"(","type":"click"})");
    loop.runUntilIdle();
    return true;
  }

  std::filesystem::path root;
  // Declaration order matters here: the loop is built on the clock, and the app on the loop, view
  // and routes, so each must come after what it uses.
  ui::VirtualClock clock;
  ui::Loop loop{clock};
  ui::Context context;
  DiscardingView view;
  ui::RouteTable routes;
  std::unique_ptr<ui::App> app;
  std::uint64_t events = 0;
};

void BM_ConfirmCashToDurableSaleAndReceipt(benchmark::State& state) {
  Printer printer;
  Till till(printer.port());
  double receiptMs = 0;
  for (auto _ : state) {
    till.openSheet();
    if (!till.click("Cash") || !till.click("Exact")) {
      state.SkipWithError("the cash tender did not show");
      break;
    }
    // Both counts are taken before the press, so sales and receipts from earlier iterations are
    // not mistaken for this one's.
    const std::size_t before = sync::outboxSize();
    const int jobs = printer.jobs();
    const auto pressed = Clock::now();
    till.click("Confirm cash · Ksh 370");
    // click() returns once the loop is idle, so the durable time covers the sale and whatever else
    // ran in that stretch. Exactly one new outbox entry is required.
    if (sync::outboxSize() != before + 1) {
      state.SkipWithError("the sale was not queued");
      break;
    }
    const auto durable = Clock::now();
    // The receipt arrives on the printer's own thread, so the loop is kept turning until the count
    // moves, for at most 200 rounds.
    for (int i = 0; i < 200 && printer.jobs() == jobs; ++i)
      till.loop.settle(50);
    if (printer.jobs() == jobs) {
      state.SkipWithError("the receipt never reached the printer");
      break;
    }
    // Uses the time noted by the printer thread, not the time this loop noticed it, so the settle
    // rounds add no rounding of their own.
    receiptMs += std::chrono::duration<double, std::milli>(printer.lastJobAt() - pressed).count();
    state.SetIterationTime(std::chrono::duration<double>(durable - pressed).count());
    // Clears the finished sale before the next openSheet(); it comes after both measurements and
    // so counts in neither.
    till.click("New sale");
  }
  // kAvgIterations divides the sum by the iterations: 240 ms over 20 sales is reported as 12.
  state.counters["receipt_ms"] = benchmark::Counter(receiptMs, benchmark::Counter::kAvgIterations);
}
// With manual time only the value given to SetIterationTime counts, which leaves opening the sheet
// and choosing the tender out of the result.
BENCHMARK(BM_ConfirmCashToDurableSaleAndReceipt)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

} // namespace

BENCHMARK_MAIN();
