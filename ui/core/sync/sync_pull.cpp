// The pull: backend changes since the last complete pull, in cursor pages, into the tables.
#include "ui/core/api/http_call.h"
#include "ui/core/storage/sync_storage.h"
#include "ui/core/sync/sync_engine.h"
#include "ui/runtime/log.h"

#include <fmt/format.h>
#include <map>
#include <stdexcept>

namespace vx::sync {

using nlohmann::json;

namespace {

// A pull that failed; its text becomes lastError.
class PullFailure : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

json metaWith(const std::string& lastPulledAt) {
  json meta = json::object();
  meta["lastPulledAt"] = lastPulledAt;
  return meta;
}

} // namespace

ui::Task<void> SyncEngine::pullRun(std::uint64_t run) {
  if (!options_ || forced() || run != run_ || waitingForToken()) co_return;
  if (pullRunning_) {
    pullWanted_ = true;
    co_return;
  }
  pullRunning_ = true;
  publishSyncing();
  while (true) {
    pullWanted_ = false;
    co_await pullPages(run);
    if (run != run_) co_return;
    if (!pullWanted_ || !options_ || forced()) break;
  }
  pullRunning_ = false;
  publishSyncing();
}

ui::Task<void> SyncEngine::pullPages(std::uint64_t run) {
  publish([](SyncStatus& s) { s.lastError.reset(); });
  std::string since;
  std::string cursor;
  std::optional<std::string> serverTime;
  if (resume_) {
    // The last run stopped at its page limit: go on from its cursor, with its `since`.
    since = resume_->since;
    cursor = resume_->cursor;
    serverTime = resume_->serverTime;
    resume_.reset();
  } else {
    since = storedLastPulledAt().value_or("");
  }

  std::string failure;
  try {
    for (int page = 0; page < kMaxPagesPerRun; ++page) {
      api::HttpRequest request = pullRequest(endpoint(), since, cursor);
      api::HttpResponse answer = co_await api::sendHttp(*loop_, std::move(request));
      if (run != run_) co_return;
      if (answer.status == 401) {
        publish([](SyncStatus& s) {
          s.online = true;
          s.lastError = "unauthorized";
        });
        co_return;
      }
      if (!answer.ok()) throw PullFailure(fmt::format("pull HTTP {}", answer.status));
      json body = parseAnswer(answer.body);
      if (!body.is_object()) throw PullFailure("pull answer was not a JSON object");
      if (auto it = body.find("server_time"); it != body.end() && it->is_string())
        serverTime = it->get<std::string>();
      if (auto it = body.find("changes"); it != body.end() && it->is_object()) applyChanges(*it);

      auto more = body.find("has_more");
      auto next = body.find("next_cursor");
      const bool hasMore = more != body.end() && more->is_boolean() && more->get<bool>();
      const std::string nextCursor =
          next != body.end() && next->is_string() ? next->get<std::string>() : "";
      if (!hasMore || nextCursor.empty()) {
        cursor.clear();
        break;
      }
      cursor = nextCursor;
    }
  } catch (const PullFailure& e) {
    failure = e.what();
  } catch (const std::exception& e) {
    failure = e.what();
    if (failure.empty()) failure = "pull failed";
  }
  if (run != run_) co_return;
  if (!failure.empty()) {
    publish([&](SyncStatus& s) {
      s.online = false;
      s.lastError = failure;
    });
    co_return;
  }
  if (!cursor.empty()) {
    // More pages than one run may take. Storing this run's server time now would make the next
    // pull skip the rows not yet fetched, so the next run continues from the cursor instead and
    // the time is stored when the walk is complete.
    resume_ = PullResume{since, cursor, serverTime};
    pullWanted_ = true;
    publish([](SyncStatus& s) { s.online = true; });
    co_return;
  }
  if (serverTime) {
    // The rows first: a pull time on disk ahead of its rows would make the next run skip them
    // for good after a crash in the write delay.
    tables_->flushAll();
    storage::storage().set(storage::KEYS.meta, metaWith(*serverTime));
    publish([&](SyncStatus& s) { s.lastPulledAt = serverTime; });
  }
  publish([](SyncStatus& s) {
    s.online = true;
    s.lastError.reset();
  });
  if (outbox_->outboxSize() > 0) scheduleDrain(0);
}

void SyncEngine::applyChanges(json& changes) {
  // Every name is checked before any table changes: a page naming an unknown table fails whole.
  for (const auto& [name, rows] : changes.items()) {
    if (!isSyncedTable(name)) throw PullFailure("pull answered an unknown table: " + name);
  }
  for (auto& [name, rows] : changes.items()) {
    if (!rows.is_array()) continue;
    TableStore& table = tables_->get(name);
    std::vector<std::string> ids;
    std::vector<json> list;
    list.reserve(rows.size());
    for (auto& row : rows) {
      if (std::string id = textOf(row, "_id"); !id.empty()) ids.push_back(std::move(id));
      list.push_back(std::move(row));
    }
    table.applyRows(std::move(list));
    overlayPending(table, ids);
  }
}

// A record with a change still queued shows that change over the backend's row: a product
// deleted offline does not come back with the next pull, and an edit not yet sent stays visible.
// Used after pulls and after a settled push whose record has a newer entry waiting.
void SyncEngine::overlayPending(TableStore& table, const std::vector<std::string>& ids) {
  if (ids.empty() || outbox_->outboxSize() == 0) return;
  // (Pointers into the queue: applying rows does not change it.)
  std::map<std::string, const QueueEntry*> newest;
  for (const auto& e : outbox_->entries()) {
    if (e.table == table.name()) newest.insert_or_assign(e.rowId(), &e);
  }
  if (newest.empty()) return;
  for (const auto& id : ids) {
    auto it = newest.find(id);
    if (it == newest.end()) continue;
    // An edit of a record the backend has deleted is not shown as a record of its own: the push
    // will be refused and the change kept among the rejected ones.
    if (it->second->op == "upsert" && !table.getSnapshot()->rows.contains(id)) continue;
    table.applyLocal(it->second->op, it->second->row);
  }
}

} // namespace vx::sync
