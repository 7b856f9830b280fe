// The push: the queue in batches of 25, settled entry by entry, with back-off after failures.
#include "ui/core/api/http_call.h"
#include "ui/core/sync/rejected_changes.h"
#include "ui/core/sync/sync_engine.h"
#include "ui/core/sync/sync_time.h"
#include "ui/runtime/app.h"
#include "ui/runtime/log.h"

#include <fmt/format.h>
#include <map>
#include <set>

namespace vx::sync {

using nlohmann::json;

namespace {

constexpr const char* kNoResult = "The server sent no result for this change";

ui::Task<void> notifyQuietly(ui::App* app, std::string title, std::string body) {
  co_await app->effects().notify(std::move(title), std::move(body));
}

std::vector<std::string> idsOf(const std::vector<QueueEntry>& entries) {
  std::vector<std::string> ids;
  ids.reserve(entries.size());
  for (const auto& e : entries)
    ids.push_back(e.id);
  return ids;
}

} // namespace

bool SyncEngine::drainScheduled() const {
  return drainTimer_ != 0 && loop_->isScheduled(drainTimer_);
}

void SyncEngine::scheduleDrain(ui::Millis delay) {
  // One drain waits at a time: a waiting back-off is not cut short by new entries or a pull.
  if (!options_ || drainScheduled()) return;
  drainTimer_ = loop_->setTimeout(delay, [this] {
    drainTimer_ = 0;
    spawn(drainRun(run_));
  });
}

void SyncEngine::backOff() {
  scheduleDrain(backoffMs_);
  backoffMs_ = std::min(backoffMs_ * 2, kBackoffMaxMs);
}

ui::Task<void> SyncEngine::drainRun(std::uint64_t run) {
  if (!options_ || forced() || run != run_ || waitingForToken()) co_return;
  if (pushRunning_) {
    drainWanted_ = true;
    co_return;
  }
  co_await pushOnce(run);
}

ui::Task<bool> SyncEngine::pushOnce(std::uint64_t run) {
  std::vector<QueueEntry> batch = outbox_->nextBatchFor(kBatchSize, options_->accountId);
  if (batch.empty()) {
    backoffMs_ = kBackoffStartMs;
    co_return false;
  }
  pushRunning_ = true;
  publishSyncing();
  outbox_->markInFlight(batch);

  std::string failure;
  api::HttpResponse answer;
  bool answered = false;
  try {
    api::HttpRequest request = pushRequest(endpoint(), batch);
    answer = co_await api::sendHttp(*loop_, std::move(request));
    answered = true;
  } catch (const std::exception& e) {
    failure = e.what();
    if (failure.empty()) failure = "push failed";
  }
  if (run != run_) co_return false;

  bool settledAny = false;
  if (answered && answer.status == 401) {
    // The session decides about the token; every entry stays as it is.
    publish([](SyncStatus& s) { s.lastError = "unauthorized"; });
  } else {
    json results;
    if (answered) {
      if (!answer.ok()) {
        failure = fmt::format("push HTTP {}", answer.status);
      } else {
        json body = parseAnswer(answer.body);
        if (body.is_object() && body.contains("results") && body["results"].is_array())
          results = std::move(body["results"]);
        else
          failure = "push answer was not readable";
      }
    }
    if (!failure.empty()) {
      // The whole batch stays; whether the backend applied any of it is unknown, and the
      // mutation ids make sending it again safe.
      settling_ = true;
      auto ids = idsOf(batch);
      outbox_->markFailed(ids, failure);
      settling_ = false;
      publish([&](SyncStatus& s) {
        s.online = false;
        s.lastError = failure;
      });
      publishPending();
      backOff();
    } else {
      settledAny = settle(batch, results);
    }
  }
  endPush();
  co_return settledAny;
}

bool SyncEngine::settle(const std::vector<QueueEntry>& batch, const json& results) {
  std::map<std::string, const QueueEntry*> byId;
  for (const auto& e : batch)
    byId[e.id] = &e;

  std::vector<std::string> settled;
  std::map<std::string, std::vector<std::string>> failed; // reason -> ids
  std::vector<RejectedChange> rejected;
  std::vector<std::pair<const QueueEntry*, json>> serverRows;
  std::optional<std::string> errorText;
  std::set<std::string> answered;
  std::size_t salesAccepted = 0;
  const std::string now = nowIso();

  for (const auto& r : results) {
    const std::string id = textOf(r, "id");
    auto it = byId.find(id);
    if (it == byId.end() || answered.count(id)) continue;
    answered.insert(id);
    const QueueEntry& entry = *it->second;
    const std::string status = textOf(r, "status");
    std::string reason = textOf(r, "reason");
    if (status == "ok" || status == "dedup" || status == "conflict") {
      settled.push_back(id);
      if (status == "ok" && entry.table == "orders" && entry.op == "upsert") ++salesAccepted;
      if (auto row = r.find("server_row"); row != r.end() && row->is_object())
        serverRows.emplace_back(&entry, *row);
    } else if (status == "rejected") {
      if (reason.empty()) reason = "rejected";
      RejectedChange change;
      change.entry = entry;
      change.reason = reason;
      change.rejectedAt = now;
      rejected.push_back(std::move(change));
      errorText = reason;
    } else {
      if (reason.empty()) reason = "error";
      failed[reason].push_back(id);
      errorText = reason;
    }
  }
  for (const auto& e : batch) {
    if (!answered.count(e.id)) failed[kNoResult].push_back(e.id);
  }
  // A refused change leaves the queue only once it is stored among the rejected ones.
  if (!rejected.empty()) {
    if (rejected_->add(rejected)) {
      for (const auto& c : rejected)
        settled.push_back(c.entry.id);
      logWarn("[sync] the server refused {} queued change(s); kept among the rejected changes",
              rejected.size());
    } else {
      for (const auto& c : rejected)
        failed[c.reason].push_back(c.entry.id);
    }
  }

  settling_ = true;
  const std::set<std::string> settledSet(settled.begin(), settled.end());
  // The newest entry of each record that stays queued after this settle.
  // (Pointers into the queue: nothing below changes it before removeByIds.)
  std::map<std::pair<std::string, std::string>, const QueueEntry*> staying;
  for (const auto& e : outbox_->entries()) {
    if (!settledSet.count(e.id)) staying.insert_or_assign({e.table, e.rowId()}, &e);
  }
  std::set<std::string> answeredWithRow;
  for (const auto& [entry, row] : serverRows) {
    if (!isSyncedTable(entry->table)) continue;
    answeredWithRow.insert(entry->id);
    TableStore& table = tables_->get(entry->table);
    const std::string serverId = textOf(row, "_id");
    if (!entry->rowId().empty() && serverId != entry->rowId()) table.removeRow(entry->rowId());
    // The backend's answer to this device's change wins, whatever this device's clock says.
    table.applySettledRow(row);
    // A newer change of this record is still queued (made while this one was on its way): it
    // stays visible until it settles in turn.
    if (auto newer = staying.find({entry->table, serverId}); newer != staying.end())
      table.applyLocal(newer->second->op, newer->second->row);
  }
  // Settled without the backend's row: the next pull's row of the record wins instead.
  for (const auto& id : settled) {
    const QueueEntry& entry = *byId.at(id);
    if (answeredWithRow.count(id) || !isSyncedTable(entry.table) || entry.rowId().empty()) continue;
    if (!staying.count({entry.table, entry.rowId()}))
      tables_->get(entry.table).yieldToBackend(entry.rowId());
  }
  outbox_->removeByIds(settled);
  for (const auto& [reason, ids] : failed)
    outbox_->markFailed(ids, reason);
  settling_ = false;

  if (!settled.empty()) backoffMs_ = kBackoffStartMs;
  announceSales(salesAccepted);
  publishPending();
  publish([&](SyncStatus& s) {
    s.online = true;
    s.lastError = errorText;
  });
  if (!outbox_->nextBatchFor(1, options_->accountId).empty()) {
    if (!settled.empty()) {
      scheduleDrain(0);
    } else {
      backOff();
    }
  }
  return !settled.empty();
}

void SyncEngine::endPush() {
  outbox_->clearInFlight();
  pushRunning_ = false;
  publishSyncing();
  for (auto& waiter : std::exchange(pushWaiters_, {}))
    waiter.resolve(true);
  if (drainWanted_) {
    drainWanted_ = false;
    scheduleDrain(0);
  }
}

ui::Task<void> SyncEngine::waitForPush() {
  ui::Completion<bool> done(*loop_);
  pushWaiters_.push_back(done.resolver());
  co_await done;
}

void SyncEngine::announceSales(std::size_t count) {
  if (count == 0) return;
  ui::App* app = ui::App::currentOrNull();
  if (!app) return;
  std::string body =
      count == 1
          ? std::string("1 sale reached the server - its KRA receipt is being generated.")
          : fmt::format("{} sales reached the server - KRA receipts are being generated.", count);
  app->spawn(notifyQuietly(app, "Offline sales synced", std::move(body)));
}

ui::Task<bool> SyncEngine::syncNow() {
  const std::uint64_t run = run_;
  while (true) {
    if (run != run_ || !options_ || forced() || waitingForToken())
      co_return outbox_->outboxSize() == 0;
    if (pushRunning_) {
      co_await waitForPush();
      continue;
    }
    if (outbox_->nextBatchFor(1, options_->accountId).empty()) co_return outbox_->outboxSize() == 0;
    // The person asked for it: a waiting back-off does not hold this push back.
    if (drainTimer_) loop_->cancel(drainTimer_);
    drainTimer_ = 0;
    const bool settled = co_await pushOnce(run);
    if (run != run_) co_return outbox_->outboxSize() == 0;
    if (!settled) co_return false;
  }
}

} // namespace vx::sync
