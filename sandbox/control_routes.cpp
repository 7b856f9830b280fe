// Test controls under /__sandbox, for tools outside the process (browser tests, scripts). Each
// needs the control token printed at start, in "X-Sandbox-Control" or as a bearer token.
#include "sandbox/core.h"
#include "sandbox/crypto.h"
#include "sandbox/http_util.h"
#include "sandbox/routes.h"
#include "sandbox/session.h"

namespace vx::sandbox {
namespace {

// Any 127.x.x.x address passes, as does IPv6 loopback in its short form. The peer address is
// compared as text, so other spellings are refused.
bool fromLoopback(const httplib::Request& req) {
  return req.remote_addr.rfind("127.", 0) == 0 || req.remote_addr == "::1";
}

// Wraps a handler so that the loopback and token checks come first, inside the wrapper from
// locked. A remote peer and a wrong token get the same 403. The handler is moved into the closure,
// while core is held by reference and must outlive the server.
httplib::Server::Handler control(Core& core, RouteHandler handler) {
  return locked(core, [&core, handler = std::move(handler)](const httplib::Request& req,
                                                            httplib::Response& res) {
    std::string token = req.get_header_value("X-Sandbox-Control");
    // The bearer token is a fallback for an absent or empty header; a wrong header is not rescued
    // by a correct bearer token.
    if (token.empty()) token = bearerToken(req);
    if (!fromLoopback(req) || !constantTimeEquals(token, core.controlToken))
      return sendError(res, 403, "The control token is missing or wrong");
    handler(req, res);
  });
}

// An unknown outcome gives nothing, so the caller can refuse it and leave the current setting as
// it was. Both delays default to 0.
std::optional<PaymentOutcome> outcomeFrom(const json& body) {
  std::string kind = textField(body, "outcome");
  PaymentOutcome o;
  if (kind == "paid") {
    o.kind = PaymentOutcome::Kind::Paid;
  } else if (kind == "failed") {
    o.kind = PaymentOutcome::Kind::Failed;
  } else if (kind == "pending") {
    o.kind = PaymentOutcome::Kind::Pending;
  } else {
    return std::nullopt;
  }
  o.afterPolls = body.value("after_polls", 0);
  // The typed zero decides the type that is read; a plain 0 would make it an int and cut off large
  // delays.
  o.afterMs = body.value("after_ms", std::int64_t{0});
  o.reason = textField(body, "reason");
  return o;
}

} // namespace

void registerControlRoutes(httplib::Server& server, Core& core) {
  server.Post("/__sandbox/faults", control(core, [&core](const auto& req, auto& res) {
                auto body = readJsonBody(req, res);
                if (!body) return;
                std::string route = textField(*body, "route"), kind = textField(*body, "kind");
                // Applies to fail and drop, which affect one request unless told otherwise;
                // latency takes no count.
                int count = body->value("count", 1);
                if (route.empty()) return sendError(res, 400, "route is required");
                if (kind == "latency") {
                  core.faults.addLatency(route, std::chrono::milliseconds(body->value("ms", 0)));
                } else if (kind == "fail") {
                  core.faults.failNext(route, count, body->value("status", 500),
                                       textField(*body, "error"));
                } else if (kind == "drop") {
                  core.faults.dropNext(route, count);
                } else {
                  return sendError(res, 400, "kind must be latency, fail or drop");
                }
                sendJson(res, {{"ok", true}});
              }));
  server.Delete("/__sandbox/faults", control(core, [&core](const auto&, auto& res) {
                  core.faults.clear();
                  sendJson(res, {{"ok", true}});
                }));
  server.Post("/__sandbox/streams/end", control(core, [&core](const auto&, auto& res) {
                // Ends the open streams without shutting the feed down, so clients can reconnect,
                // which is what a reconnect test needs. A sleeping stream has released the feed's
                // mutex, so this call does not wait for its timeout.
                core.feed.endAll();
                sendJson(res, {{"ok", true}});
              }));
  // The pattern admits two names, so the handler can treat anything but "mpesa" as card.
  server.Put("/__sandbox/payments/(mpesa|card)", control(core, [&core](const auto& req, auto& res) {
               auto body = readJsonBody(req, res);
               if (!body) return;
               auto outcome = outcomeFrom(*body);
               if (!outcome) return sendError(res, 400, "outcome must be paid, failed or pending");
               (req.matches[1] == "mpesa" ? core.mpesaOutcome : core.cardOutcome) = *outcome;
               sendJson(res, {{"ok", true}});
             }));
  server.Get("/__sandbox/codes", control(core, [&core](const auto& req, auto& res) {
               auto it = core.lastCodes.find(lowerCase(trimmed(req.get_param_value("email"))));
               if (it == core.lastCodes.end()) return sendError(res, 404, "No code was sent there");
               sendJson(res, {{"code", it->second}});
             }));
  // Read-only: every order of a business as stored (the demo shop's unless `seller` names
  // another), so that a test outside the process can see what reached the backend.
  server.Get("/__sandbox/orders", control(core, [&core](const auto& req, auto& res) {
               std::string seller = req.get_param_value("seller");
               if (seller.empty()) seller = core.demo.sellerId;
               sendJson(res, {{"orders", core.store->list("orders", seller)}});
             }));
  server.Get("/__sandbox/counts", control(core, [&core](const auto&, auto& res) {
               // The stream figure is read live from the feed, unlike the running counters beside
               // it. An ended stream is still included until it unsubscribes, so the number may
               // lag just after the streams are ended.
               const SandboxCounts& c = core.counts;
               sendJson(res, {{"orders_created", c.ordersCreated},
                              {"push_requests", c.pushRequests},
                              {"mutations_received", c.mutationsReceived},
                              {"pull_requests", c.pullRequests},
                              {"stream_clients", core.feed.size()}});
             }));
}

} // namespace vx::sandbox
