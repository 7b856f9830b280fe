// The offline engine's endpoints: pull (changes since a server time, in cursor pages), push
// (queued writes, idempotent on the mutation id) and the change stream (server-sent events).
#include "sandbox/core.h"
#include "sandbox/http_util.h"
#include "sandbox/ids.h"
#include "sandbox/record_rules.h"
#include "sandbox/routes.h"
#include "sandbox/session.h"

#include <charconv>

namespace vx::sandbox {
namespace {

// The refusal text in push spells this limit out as 100, so the two have to change together.
constexpr std::size_t kMaxMutationsPerPush = 100;
// Keep-alive is checked only after a feed wait returns, so this has to stay well below
// kStreamKeepAlive for that interval to hold.
constexpr auto kStreamWait = std::chrono::milliseconds(500);
constexpr auto kStreamKeepAlive = std::chrono::seconds(15);

// Tables a device may write through push; staff records belong to the owner's staff screens.
bool pushable(const std::string& table) {
  return isSyncedTable(table) && table != "staff";
}

// Asks the store for one row more than the page holds: the extra row only proves that another page
// exists and is never sent.
void pull(Core& core, const httplib::Request& req, httplib::Response& res, const Principal& who) {
  ++core.counts.pullRequests;
  std::string since = req.get_param_value("since");
  if (!since.empty() && !millisFromIso(since))
    return sendError(res, 400, "since must be an ISO 8601 time", "invalid_since");
  std::int64_t after = 0;
  if (std::string cursor = req.get_param_value("cursor"); !cursor.empty()) {
    // from_chars stops at the first odd character and accepts a minus sign, so "12abc" would read
    // as 12. The end check and the sign check refuse both, and a number too large for 64 bits
    // fails through `ec`.
    auto [end, ec] = std::from_chars(cursor.data(), cursor.data() + cursor.size(), after);
    if (ec != std::errc() || end != cursor.data() + cursor.size() || after < 0)
      return sendError(res, 400, "Unknown cursor", "invalid_cursor");
  }
  // Times compare as text, so a `since` in another form is brought to the stored one.
  if (!since.empty()) since = isoFromMillis(*millisFromIso(since));
  int limit = intParam(req, "limit", core.options.pullPageSize, 1, 1000);

  // Read before the rows: a time taken after the query could be later than a change the query did
  // not see, and the device's next `since` would skip that change.
  std::string serverTime = core.serverTime();
  auto rows = core.store->changes(who.sellerId, since, after, limit + 1);
  bool more = static_cast<int>(rows.size()) > limit;
  // With limit 7, eight rows mean there is more. The eighth is dropped and row seven's seq becomes
  // the cursor, so the next page starts at the dropped row.
  if (more) rows.pop_back();
  json changes = json::object();
  for (auto& change : rows) {
    // Tables without changes have no key in the answer at all, so readers need a default.
    if (!changes.contains(change.collection)) changes[change.collection] = json::array();
    changes[change.collection].push_back(std::move(change.row));
  }
  json answer = {{"changes", changes}, {"server_time", serverTime}, {"has_more", more}};
  // The loop moved only `row` out of each change, so `seq` is still readable here.
  answer["next_cursor"] = more ? json(std::to_string(rows.back().seq)) : json(nullptr);
  sendJson(res, answer);
}

// Later than `stored`, on the clock or as text when either time cannot be read.
bool older(const std::string& incoming, const std::string& stored) {
  auto a = millisFromIso(incoming), b = millisFromIso(stored);
  // Equal times are not older, so on a tie the incoming edit goes through.
  if (a && b) return *a < *b;
  return incoming < stored;
}

json result(const std::string& id, const char* status) {
  return {{"id", id}, {"status", status}};
}

json rejected(const std::string& id, const std::string& reason) {
  json r = result(id, "rejected");
  r["reason"] = reason;
  return r;
}

// Gives the live document if there is one. Otherwise it builds a marker stamped with the present
// time, without reading the times stored with the tombstone.
json deletionMarker(Core& core, const std::string& table, const std::string& sellerId,
                    const std::string& id) {
  auto row = core.store->get(table, sellerId, id);
  if (row) return *row;
  std::string at = core.nowIso();
  return {{"_id", id}, {"deleted_at", at}, {"updated_at", at}};
}

// Settles one mutation inside the transaction that push opened. Only "ok" and "conflict" outcomes
// are recorded, so a rejected mutation sent again under the same id is judged afresh.
json applyMutation(Core& core, const std::string& sellerId, const json& m) {
  // A value that is not an object gets an empty id and leaves on the next line, before m.value,
  // which throws on non-objects.
  std::string id = m.is_object() ? textField(m, "id") : "";
  if (id.empty()) return rejected(id, "A mutation needs an id");
  std::string table = textField(m, "table");
  std::string op = textField(m, "op");
  const json row = m.value("row", json());
  std::string rowId = textField(row, "_id");

  // Comes before the checks on the row: a replay judged anew could conflict with the result of its
  // own first run. A recorded conflict is answered "dedup" too.
  if (core.store->mutationSeen(sellerId, id)) {
    json r = result(id, "dedup");
    // The replay's fields have not been validated yet, so the row is looked up only when table and
    // id are usable.
    if (isSyncedTable(table) && isRecordId(rowId))
      r["server_row"] = deletionMarker(core, table, sellerId, rowId);
    return r;
  }
  if (!pushable(table)) return rejected(id, "Unknown or read-only table: " + table);
  if (op != "upsert" && op != "delete") return rejected(id, "Unknown operation: " + op);
  if (!row.is_object()) return rejected(id, "A mutation needs a row object");
  if (!isRecordId(rowId)) return rejected(id, "The row's _id must be 24 hexadecimal digits");

  auto stored = core.store->get(table, sellerId, rowId);
  std::string incomingAt = textField(row, "updated_at");
  // Applies to deletes as well as upserts. A row without updated_at skips the comparison and is
  // applied.
  if (stored && !incomingAt.empty() && older(incomingAt, textField(*stored, "updated_at"))) {
    // The backend's row is newer: it wins, and the device gets it back.
    json r = result(id, "conflict");
    r["reason"] = "The record changed on the server after this edit";
    r["server_row"] = *stored;
    core.store->recordMutation(sellerId, id, table, rowId, "conflict", core.nowIso());
    return r;
  }

  json r;
  if (op == "delete") {
    // Deleting a record that is not there still answers "ok" with a marker.
    if (stored) core.remove(table, sellerId, rowId);
    r = result(id, "ok");
    r["server_row"] = deletionMarker(core, table, sellerId, rowId);
  } else {
    // A device holding an old copy cannot bring a deleted record back by editing it.
    if (!stored && core.store->isTombstone(table, sellerId, rowId))
      return rejected(id, "This record was deleted");
    json doc = row;
    // The device's times serve only the conflict check above and are not handed on to writeRecord.
    doc.erase("updated_at");
    doc.erase("deleted_at");
    auto written = writeRecord(core, table, sellerId, std::move(doc), true);
    if (!written.record) return rejected(id, written.error);
    r = result(id, "ok");
    r["server_row"] = *written.record;
  }
  core.store->recordMutation(sellerId, id, table, rowId, "ok", core.nowIso());
  return r;
}

void push(Core& core, const httplib::Request& req, httplib::Response& res, const Principal& who) {
  ++core.counts.pushRequests;
  auto body = readJsonBody(req, res);
  if (!body) return;
  // A missing key gives null, which fails the array check. The reference keeps the returned
  // temporary alive to the end of the function.
  const json& mutations = body->value("mutations", json());
  if (!mutations.is_array()) return sendError(res, 400, "mutations must be an array");
  // Refuses the whole push before any mutation is applied.
  if (mutations.size() > kMaxMutationsPerPush)
    return sendError(res, 413, "At most 100 mutations per push");
  core.counts.mutationsReceived += static_cast<int>(mutations.size());
  json results = json::array();
  for (const auto& m : mutations) {
    // One mutation's write is atomic; a failure in one leaves the others to proceed.
    Database::Transaction tx(*core.db);
    json r = applyMutation(core, who.sellerId, m);
    // The write and the record of its mutation id commit together, so a replay cannot find one
    // without the other.
    tx.commit();
    results.push_back(std::move(r));
  }
  sendJson(res, {{"results", results}, {"server_time", core.nowIso()}});
}

// Held by shared_ptr because the content provider is called repeatedly after stream() has
// returned.
struct StreamState {
  bool greeted = false;
  std::chrono::steady_clock::time_point lastWrite = std::chrono::steady_clock::now();
};

bool write(httplib::DataSink& sink, const std::string& text, StreamState& state) {
  state.lastWrite = std::chrono::steady_clock::now();
  return sink.write(text.data(), text.size());
}

void stream(Core& core, const httplib::Request& req, httplib::Response& res) {
  // Browsers' EventSource cannot send headers, so the token comes in the query. The URL is
  // never logged with its query (see the request logger).
  std::string token = req.get_param_value("token");
  if (token.empty()) token = bearerToken(req);
  auto who = authenticate(core, token);
  // The route is registered without `authed`, so the session is checked here.
  if (!who) return sendError(res, 401, "Your session has expired. Please sign in again.");
  // Done before the provider is set, while a refusal can still choose the response status.
  auto sub = core.feed.subscribe(who->sellerId);
  if (!sub) return sendError(res, 503, "The sandbox is stopping");
  res.set_header("Cache-Control", "no-cache");
  // Asks an nginx proxy not to buffer, which would hold events back.
  res.set_header("X-Accel-Buffering", "no");
  auto state = std::make_shared<StreamState>();
  // A plain pointer, so the core has to outlive every open stream.
  ChangeFeed* feed = &core.feed;
  res.set_chunked_content_provider(
      "text/event-stream",
      [feed, sub, state](std::size_t, httplib::DataSink& sink) {
        // The first call answers at once, without waiting on the feed. The colon line is a comment
        // to EventSource, and `retry` sets its reconnect delay to 2 seconds.
        if (!state->greeted) {
          state->greeted = true;
          return write(sink, ": connected\nretry: 2000\n\n", *state);
        }
        auto batch = feed->wait(*sub, kStreamWait);
        for (const auto& e : batch.events) {
          if (!write(sink, "event: " + e.name + "\ndata: " + e.data + "\n\n", *state)) return false;
        }
        // Checked after the events, so the last batch still reaches the client.
        if (batch.ended) {
          sink.done();
          return true;
        }
        if (std::chrono::steady_clock::now() - state->lastWrite > kStreamKeepAlive)
          return write(sink, ": keep-alive\n\n", *state);
        return sink.is_writable();
      },
      [feed, sub](bool) { feed->unsubscribe(sub); });
}

} // namespace

// std::bind copies its arguments, hence std::ref to share the one core, which must outlive the
// server.
void registerSyncRoutes(httplib::Server& server, Core& core) {
  using namespace std::placeholders;
  server.Get(api("/sync/pull"), authed(core, std::bind(pull, std::ref(core), _1, _2, _3)));
  server.Post(api("/sync/push"), authed(core, std::bind(push, std::ref(core), _1, _2, _3)));
  server.Get(api("/sync/stream"),
             locked(core, [&core](const auto& req, auto& res) { stream(core, req, res); }));
}

} // namespace vx::sandbox
