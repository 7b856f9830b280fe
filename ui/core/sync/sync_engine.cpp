/*
 * Runs one account's sync session: it pulls the backend's rows, pushes the queue, and keeps a
 * change stream and a periodic pull going. start() loads the stored state and spawns a first pull;
 * goLive() begins the push, the stream and the timer after it. stop() raises run_, and a coroutine
 * here that finds another number after waiting ends without acting for the new session. Forced
 * offline closes the stream and the timer, and lifting it takes the same path of pull, then go
 * live. Status goes through publish() into a shared store.
 */
#include "ui/core/sync/sync_engine.h"

#include "ui/core/api/requester.h"
#include "ui/core/storage/forced_offline.h"
#include "ui/core/storage/sync_storage.h"
#include "ui/core/sync/product_write_publisher.h"
#include "ui/core/sync/rejected_changes.h"
#include "ui/core/sync/sync_tables.h"
#include "ui/runtime/context.h"
#include "ui/runtime/log.h"

namespace vx::sync {

using nlohmann::json;

SyncEngine::SyncEngine()
    : loop_(ui::Loop::current()), outbox_(&outbox()), tables_(&syncTables()),
      status_(&syncStatusStore()), rejected_(&rejectedChangesStore()),
      abort_(std::make_unique<api::AbortController>()),
      scope_(std::make_unique<ui::Scope>(*loop_)) {
  // Made first, so they outlive the engine in the context.
  (void)ui::use<storage::ForcedOffline>();
  (void)ui::use<storage::SyncStorage>();
  (void)api::api();
}

SyncEngine::~SyncEngine() {
  stop();
}

// Built anew for each use, so a renewed token is picked up. Without options, as after stop(), it
// carries no token, but it still has the abort signal.
SyncEndpoint SyncEngine::endpoint() const {
  SyncEndpoint e;
  if (options_) {
    e.baseUrl = options_->getBaseURL ? options_->getBaseURL() : api::getBaseURL();
    if (options_->getToken) e.token = options_->getToken();
  }
  e.signal = abort_->signal();
  return e;
}

bool SyncEngine::forced() const {
  return storage::isForcedOffline();
}

// True only when a token source is set and has nothing to give; a session without a source is not
// waiting.
bool SyncEngine::waitingForToken() const {
  if (!options_ || !options_->getToken) return false;
  const auto token = options_->getToken();
  return !token || token->empty();
}

// openStream() gives up silently without a token and sets no timer to try again, so the arrival of
// a token has to start the pull and the stream itself.
void SyncEngine::tokenArrived() {
  if (!options_ || forced() || waitingForToken()) return;
  streamAllowed_ = true;
  spawn(pullThenGoLive(run_));
}

void SyncEngine::publish(const std::function<void(SyncStatus&)>& change) {
  status_->set(change);
}

void SyncEngine::publishSyncing() {
  // Pull and push can overlap, so the end of one must not clear the flag while the other still
  // runs.
  const bool syncing = pullRunning_ || pushRunning_;
  publish([&](SyncStatus& s) { s.syncing = syncing; });
}

void SyncEngine::publishPending() {
  const std::size_t pending = outbox_->outboxSize();
  const std::size_t rejected = rejected_->count(outbox_->account());
  publish([&](SyncStatus& s) {
    s.pending = pending;
    s.rejected = rejected;
  });
}

std::optional<std::string> SyncEngine::storedLastPulledAt() {
  json meta = storage::storage().get(storage::KEYS.meta);
  if (meta.is_object()) {
    auto it = meta.find("lastPulledAt");
    if (it != meta.end() && it->is_string() && !it->get<std::string>().empty())
      return it->get<std::string>();
  }
  return std::nullopt;
}

void SyncEngine::start(SyncOptions options) {
  if (started_) return;
  started_ = true;
  const std::uint64_t run = run_;
  options_ = std::move(options);
  // This copy outlives stop(), so retry() can start the same session again; forgetSession() drops
  // it.
  sessionOptions_ = options_;
  streamAllowed_ = true;
  backoffMs_ = kBackoffStartMs;
  // stop() aborted the old controller, and an aborted signal stays aborted, so each session needs
  // a new one.
  abort_ = std::make_unique<api::AbortController>();
  connectProductWrites();

  tables_->hydrateAll();
  std::optional<std::string> lastPulledAt = storedLastPulledAt();
  if (lastPulledAt && tables_->allEmpty()) {
    // Tables gone but the time kept (cleared storage): the next pull must be a full one.
    storage::storage().remove(storage::KEYS.meta);
    lastPulledAt.reset();
  }
  publish([&](SyncStatus& s) { s.lastPulledAt = lastPulledAt; });

  outbox_->hydrateOutbox();
  outbox_->setAccount(options_->accountId);
  if (!options_->accountId.empty()) {
    outbox_->restoreForAccount(options_->accountId);
    outbox_->claimFor(options_->accountId);
  }
  publishPending();
  // Subscribed after the restore above, so putting entries back does not schedule a push ahead of
  // the first pull. While settling_ is set, the counts are still published but no drain is
  // scheduled.
  outboxChanges_ = outbox_->subscribeOutbox([this](const std::vector<QueueEntry>&) {
    publishPending();
    if (settling_) return;
    scheduleDrain(0);
  });
  rejectedChanges_ = rejected_->subscribe([this] { publishPending(); });
  if (options_->onStatus) {
    statusChanges_ = subscribeSyncStatus(options_->onStatus);
    // A throwing listener must not keep the session from starting.
    try {
      options_->onStatus(getSyncStatus());
    } catch (...) {
    }
  }
  spawn(startAsync(run));
}

ui::Task<void> SyncEngine::startAsync(std::uint64_t run) {
  co_await storage::ensureForcedOfflineHydrated();
  if (run != run_) co_return;
  const bool on = forced();
  publish([&](SyncStatus& s) { s.forcedOffline = on; });
  // Subscribed before the early return below, so a session that starts offline still hears when
  // the switch is lifted.
  flagChanges_ = storage::subscribeForcedOffline([this](bool value) { onForcedOffline(value); });
  if (on) {
    publish([](SyncStatus& s) { s.online = false; });
    co_return;
  }
  co_await pullThenGoLive(run);
}

// Can run again in a live session: openStream() returns when there is a stream, and
// startPeriodic() when there is a timer.
void SyncEngine::goLive() {
  if (!options_ || forced()) return;
  scheduleDrain(0);
  openStream();
  startPeriodic();
}

// Going offline does not end the session: the options, the account and the queue stay, so changes
// can still be queued.
void SyncEngine::onForcedOffline(bool on) {
  if (!options_) return;
  if (on) {
    publish([](SyncStatus& s) {
      s.forcedOffline = true;
      s.online = false;
      s.lastError.reset();
    });
    closeStream();
    stopPeriodic();
    return;
  }
  publish([](SyncStatus& s) {
    s.forcedOffline = false;
    s.online = true;
    s.lastError.reset();
  });
  streamAllowed_ = true;
  spawn(pullThenGoLive(run_));
}

ui::Task<void> SyncEngine::pullThenGoLive(std::uint64_t run) {
  co_await pullRun(run);
  if (run != run_) co_return;
  goLive();
}

void SyncEngine::stop() {
  // Raised before anything is cancelled, so whatever resumes during the steps below already sees
  // the new run.
  ++run_;
  const bool wasStarted = started_;
  started_ = false;
  options_.reset();
  pullRunning_ = pullWanted_ = false;
  pushRunning_ = drainWanted_ = settling_ = false;
  resume_.reset();
  streamAllowed_ = false;
  // Tasks of the engine never resume again; requests awaited elsewhere (syncNow, refreshNow in
  // the session's scope) fail at once as cancelled and see the new run.
  scope_->cancel();
  abort_->abort();
  closeStream();
  stopPeriodic();
  if (drainTimer_) loop_->cancel(drainTimer_);
  drainTimer_ = 0;
  for (auto* subscription : {&outboxChanges_, &flagChanges_, &rejectedChanges_, &statusChanges_})
    subscription->reset();
  outbox_->clearInFlight();
  outbox_->setAccount("");
  // The list is emptied before the waiters are resolved, so one that registers again does not
  // alter the list being walked. Each gets false, as its push was cut short.
  for (auto& waiter : std::exchange(pushWaiters_, {}))
    waiter.resolve(false);
  if (wasStarted) {
    publish([](SyncStatus& s) {
      s.streamConnected = false;
      s.syncing = false;
    });
  }
}

void SyncEngine::forgetSession() {
  stop();
  sessionOptions_.reset();
}

// start() takes its options by value, so it works on a copy and can safely assign sessionOptions_.
// After forgetSession() there is nothing to start from.
ui::Task<void> SyncEngine::retry() {
  if (!started_ && sessionOptions_) start(*sessionOptions_);
  co_await refreshNow();
}

void SyncEngine::spawn(ui::Task<void> task) {
  scope_->spawn(std::move(task));
}

ui::Task<void> SyncEngine::pull() {
  return pullRun(run_);
}

ui::Task<void> SyncEngine::drain() {
  return drainRun(run_);
}

ui::Task<void> SyncEngine::refreshNow() {
  // Read once, so a session started during the pull does not get a push meant for the old one.
  const std::uint64_t run = run_;
  co_await pullRun(run);
  if (run != run_) co_return;
  co_await drainRun(run);
}

void SyncEngine::clearSyncMeta() {
  storage::storage().remove(storage::KEYS.meta);
  resume_.reset();
  publish([](SyncStatus& s) { s.lastPulledAt.reset(); });
}

// --- Change stream -------------------------------------------------------------------------

void SyncEngine::openStream() {
  if (!options_ || !streamAllowed_ || forced() || stream_) return;
  SyncEndpoint e = endpoint();
  if (!e.token || e.token->empty()) return;
  if (reconnectTimer_) loop_->cancel(reconnectTimer_);
  reconnectTimer_ = 0;
  api::EventStream::Handlers handlers;
  handlers.onEvent = [this](const api::ServerSentEvent& event) {
    // The event's data is not applied to the tables; it only sets off a pull, which brings the
    // rows.
    if (event.event != "change") return;
    json data = parseAnswer(event.data);
    if (!data.is_object() || !data.contains("table")) return;
    spawn(pullRun(run_));
  };
  handlers.onClosed = [this](const api::StreamEnd&) { streamEnded(); };
  stream_ = std::make_unique<api::EventStream>(*loop_, streamRequest(e), std::move(handlers));
  publish([](SyncStatus& s) { s.streamConnected = true; });
}

void SyncEngine::streamEnded() {
  stream_.reset();
  publish([](SyncStatus& s) { s.streamConnected = false; });
  if (!streamAllowed_ || !options_ || forced()) return;
  // Waits the current delay and doubles it for the next time, up to the maximum: from 1000 the
  // waits would be 1000, 2000, 4000.
  const ui::Millis wait = streamDelayMs_;
  streamDelayMs_ = std::min(streamDelayMs_ * 2, kStreamDelayMaxMs);
  reconnectTimer_ = loop_->setTimeout(wait, [this] {
    reconnectTimer_ = 0;
    openStream();
  });
}

void SyncEngine::closeStream() {
  // A pending reconnect is cancelled even when no stream is open, or the stream would come back
  // after the close.
  if (reconnectTimer_) loop_->cancel(reconnectTimer_);
  reconnectTimer_ = 0;
  if (!stream_) return;
  stream_.reset();
  publish([](SyncStatus& s) { s.streamConnected = false; });
}

void SyncEngine::startPeriodic() {
  if (periodicTimer_ || !options_ || forced()) return;
  periodicTimer_ = loop_->setInterval(kPeriodicPullMs, [this] {
    if (options_ && !forced()) spawn(pullRun(run_));
  });
}

void SyncEngine::stopPeriodic() {
  if (periodicTimer_) loop_->cancel(periodicTimer_);
  periodicTimer_ = 0;
}

// --- The running interface's engine --------------------------------------------------------

SyncEngine& syncEngine() {
  return ui::use<SyncEngine>();
}

void startSync(SyncOptions options) {
  syncEngine().start(std::move(options));
}

// Forgets the session as well as stopping it, so a later retry() cannot start it again after
// sign-out.
void stopSync() {
  syncEngine().forgetSession();
}

ui::Task<void> pull() {
  return syncEngine().pull();
}

ui::Task<void> drain() {
  return syncEngine().drain();
}

ui::Task<void> refreshNow() {
  return syncEngine().refreshNow();
}

void clearSyncMeta() {
  syncEngine().clearSyncMeta();
}

void tokenArrived() {
  syncEngine().tokenArrived();
}

std::size_t pendingForSignOut() {
  return outbox().outboxSize();
}

ui::Task<bool> syncNow() {
  return syncEngine().syncNow();
}

bool setAsideQueueForAccount(const std::string& accountId) {
  auto moved = outbox().setAsideForAccount(accountId);
  // No value means that the entries could not be set aside, and the caller must then leave the
  // queue alone. Moving 0 entries is a success.
  if (!moved) return false;
  if (*moved > 0) logInfo("[sync] {} unsent change(s) kept for the account's next sign-in", *moved);
  return true;
}

std::size_t restoreQueueForAccount(const std::string& accountId) {
  return outbox().restoreForAccount(accountId);
}

} // namespace vx::sync
