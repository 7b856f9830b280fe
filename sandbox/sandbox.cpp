/*
 * Runs the HTTP server around one shared Core and passes the test controls on to it. A backend
 * request goes through beforeRouting, which counts it, applies a planned fault, and settles due
 * payments and receipts before the route handler answers. start puts the server, a listener thread
 * and an optional ticker thread into a Runner; stop ends them in an order that lets blocked
 * requests finish. core.mutex guards the state that the server's threads, the ticker and the
 * caller share.
 */
#include "sandbox/sandbox.h"

#include "sandbox/connection_drop.h"
#include "sandbox/core.h"
#include "sandbox/elastic_pool.h"
#include "sandbox/http_util.h"
#include "sandbox/order_book.h"
#include "sandbox/pos_payments.h"
#include "sandbox/routes.h"

#include <condition_variable>
#include <fmt/format.h>
#include <httplib.h>
#include <sys/socket.h>
#include <thread>

namespace vx::sandbox {
namespace {

constexpr const char* kLoopback = "127.0.0.1";
constexpr auto kTickInterval = std::chrono::seconds(1);

// The caller must hold core.mutex. Payments settle first because a tax receipt follows from a
// payment.
void runDue(Core& core) {
  settleDuePayments(core);
  issueDueReceipts(core);
}

// Faults come first, then the time-based work that is due, so every answer reflects the clock.
httplib::Server::HandlerResponse beforeRouting(Core& core, const httplib::Request& req,
                                               httplib::Response& res) {
  // The test controls are neither counted nor hit by faults, so a test can still reach them while
  // a fault covers the backend routes.
  if (req.path.rfind("/__sandbox/", 0) == 0) return httplib::Server::HandlerResponse::Unhandled;
  {
    // Held for the counter only: a request waiting out its latency below with core.mutex locked
    // would stall the others.
    std::lock_guard lock(core.mutex);
    ++core.counts.requests;
  }
  Faults::Decision fault = core.faults.take(req.method, req.path);
  // The delay comes before the drop and the failure, so a slow request can also be one that is cut
  // off or refused.
  core.faults.delay(fault.delay);
  if (fault.drop) {
    core.log("[sandbox] Dropping " + req.method + " " + req.path + " without an answer");
    dropConnection(req);
    return httplib::Server::HandlerResponse::Handled;
  }
  if (fault.failStatus != 0) {
    std::string error = fault.failError.empty()
                            ? fmt::format("Sandbox fault: HTTP {}", fault.failStatus)
                            : fault.failError;
    sendError(res, fault.failStatus, error, "sandbox_fault");
    return httplib::Server::HandlerResponse::Handled;
  }
  // The lock ends on return, before httplib runs the route handler.
  std::lock_guard lock(core.mutex);
  runDue(core);
  return httplib::Server::HandlerResponse::Unhandled;
}

} // namespace

// The HTTP server and the threads that serve it and tick the clock.
class Runner {
public:
  httplib::Server server;
  // Both threads must be joined before the Runner is destroyed, since destroying a joinable
  // std::thread ends the process.
  std::thread listener;
  std::thread ticker;
  // Guards stopping only. It is separate from core.mutex so that stop can signal the ticker while
  // a request is using the Core.
  std::mutex mutex;
  std::condition_variable wake;
  bool stopping = false;
};

Sandbox::Sandbox(SandboxOptions options) : core_(std::make_unique<Core>(std::move(options))) {
}

// The threads use the Core by reference, so they have to end before core_ is destroyed.
Sandbox::~Sandbox() {
  stop();
}

bool Sandbox::start(int port) {
  // runner_ is set only at the end of a successful start, so a failed one can be tried again.
  if (runner_) {
    error_ = "the sandbox is already started";
    return false;
  }
  if (!core_->open(error_)) return false;
  // Undoes the release(true) of an earlier stop, so that latencies hold requests again after a
  // restart.
  core_->faults.release(false);
  auto runner = std::make_unique<Runner>();
  httplib::Server& server = runner->server;
  Core& core = *core_;

  // An open stream or a delayed request occupies a worker for as long as it lasts. httplib owns
  // the returned pool and deletes it.
  server.new_task_queue = [] { return new ElasticPool(); };
  server.set_keep_alive_timeout(2);
  server.set_read_timeout(10);
  server.set_write_timeout(10);
  server.set_payload_max_length(16 * 1024 * 1024);
  server.set_pre_routing_handler(
      [&core](const auto& req, auto& res) { return beforeRouting(core, req, res); });
  server.set_error_handler([](const httplib::Request&, httplib::Response& res) {
    // httplib also calls this for error statuses that a handler set itself, so a body already
    // written must be kept.
    if (res.body.empty())
      sendError(res, res.status, res.status == 404 ? "Not found" : "The request failed");
  });
  server.set_exception_handler(
      [&core](const httplib::Request& req, httplib::Response& res, std::exception_ptr ep) {
        // Stays as it is for a thrown value that is not a std::exception. The text goes to the
        // log, while the client gets a general message.
        std::string what = "unknown error";
        try {
          std::rethrow_exception(ep);
        } catch (const std::exception& e) {
          what = e.what();
        } catch (...) {
        }
        core.log("[sandbox] " + req.method + " " + req.path + " failed: " + what);
        sendError(res, 500, "The sandbox failed to handle this request", "internal");
      });
  // Paths only: a query can hold a token (the change stream's), so it never reaches the log.
  server.set_logger([&core](const httplib::Request& req, const httplib::Response& res) {
    core.log(fmt::format("[sandbox] {} {} {}", req.method, req.path, res.status));
  });

  registerAuthRoutes(server, core);
  registerStaffRoutes(server, core);
  registerSyncRoutes(server, core);
  registerPosRoutes(server, core);
  registerOrderRoutes(server, core);
  registerCollectionRoutes(server, core);
  registerCatalogueRoutes(server, core);
  registerNotificationPreferenceRoutes(server, core);
  registerControlRoutes(server, core);

  int listening = -1;
  // Runs inside the bind call below, which is why capturing a local by reference works, and gives
  // access to the listening socket. Setting a callback replaces httplib's own socket options, so
  // they are applied by hand.
  server.set_socket_options([&listening](int sock) {
    httplib::default_socket_options(sock);
    listening = sock;
  });
  // Both branches give the bound port, or a value of 0 or less on failure.
  int bound = port == 0 ? server.bind_to_any_port(kLoopback)
                        : (server.bind_to_port(kLoopback, port) ? port : -1);
  if (bound <= 0) {
    error_ = fmt::format("cannot listen on {}:{}", kLoopback, port);
    return false;
  }
  // The library listens with a backlog of 5: tests that open dozens of connections at once saw
  // some of them cut off before an answer. Listening again sets the backlog anew.
  if (listening >= 0) ::listen(listening, SOMAXCONN);
  port_ = bound;
  // The socket is already bound and listening, so clients may connect before this thread runs;
  // they wait in the backlog. The captured server lives in the heap-allocated Runner and stays in
  // place when the pointer moves to runner_.
  runner->listener = std::thread([&server] { server.listen_after_bind(); });
  if (core.options.backgroundTicks) {
    Runner* r = runner.get();
    runner->ticker = std::thread([r, &core] {
      std::unique_lock lock(r->mutex);
      // wait_for returns the predicate: false after a second without a stop, which runs one tick,
      // and true once stopping is set, which ends the thread.
      while (!r->wake.wait_for(lock, kTickInterval, [r] { return r->stopping; })) {
        // Released during the tick so that stop can set its flag without waiting for core.mutex.
        lock.unlock();
        {
          std::lock_guard state(core.mutex);
          runDue(core);
        }
        lock.lock();
      }
    });
  }
  runner_ = std::move(runner);
  core.log("[sandbox] Listening on " + url());
  return true;
}

// Does nothing when the sandbox is not running, so the destructor may call it after an explicit
// stop.
void Sandbox::stop() {
  if (!runner_) return;
  {
    std::lock_guard lock(runner_->mutex);
    // Set under the lock so that the ticker cannot miss it between testing the flag and going to
    // sleep.
    runner_->stopping = true;
  }
  runner_->wake.notify_all();
  if (runner_->ticker.joinable()) runner_->ticker.join();
  // Streams and held requests end first so that the server's workers are free to finish.
  core_->feed.shutdown();
  core_->faults.release(true);
  runner_->server.stop();
  // No new connections now; idle keep-alive ones would hold their workers until the timeout.
  shutDownConnections(port_);
  if (runner_->listener.joinable()) runner_->listener.join();
  // Comes after the join because the listener thread runs inside the Runner's server.
  runner_.reset();
  core_->log("[sandbox] Stopped");
}

std::string Sandbox::url() const {
  return fmt::format("http://{}:{}", kLoopback, port_);
}
std::string Sandbox::baseUrl() const {
  return url() + "/api/v1";
}
const std::string& Sandbox::controlToken() const {
  return core_->controlToken;
}

DemoCredentials Sandbox::demoCredentials() const {
  std::lock_guard lock(core_->mutex);
  return core_->demo;
}

void Sandbox::addLatency(const std::string& route, std::chrono::milliseconds delay) {
  core_->faults.addLatency(route, delay);
}

void Sandbox::failNext(const std::string& route, int count, int status, std::string error) {
  core_->faults.failNext(route, count, status, std::move(error));
}

void Sandbox::dropNext(const std::string& route, int count) {
  core_->faults.dropNext(route, count);
}

void Sandbox::clearFaults() {
  core_->faults.clear();
}
bool Sandbox::awaitDelayed(std::size_t count, std::chrono::milliseconds bound) {
  return core_->faults.awaitDelayed(count, bound);
}

void Sandbox::endChangeStreams() {
  core_->feed.endAll();
}

void Sandbox::setMpesaOutcome(PaymentOutcome outcome) {
  std::lock_guard lock(core_->mutex);
  core_->mpesaOutcome = std::move(outcome);
}

void Sandbox::setCardOutcome(PaymentOutcome outcome) {
  std::lock_guard lock(core_->mutex);
  core_->cardOutcome = std::move(outcome);
}

std::optional<std::string> Sandbox::lastSignInCode(const std::string& email) const {
  std::lock_guard lock(core_->mutex);
  // Normalised before the lookup, so the address may differ in case or have spaces around it.
  auto it = core_->lastCodes.find(lowerCase(trimmed(email)));
  if (it == core_->lastCodes.end()) return std::nullopt;
  return it->second;
}

SandboxCounts Sandbox::counts() const {
  std::lock_guard lock(core_->mutex);
  SandboxCounts c = core_->counts;
  // The open streams are counted by the feed, so this field is filled in on the returned copy.
  c.streamClients = core_->feed.size();
  return c;
}

void Sandbox::runDueWork() {
  // Without this check, a call before the first start would run on a store that is not open yet.
  if (!core_->store) return;
  std::lock_guard lock(core_->mutex);
  runDue(*core_);
}

} // namespace vx::sandbox
