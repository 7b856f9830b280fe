#pragma once

#include "ui/core/api/abort_signal.h"
#include "ui/core/api/event_stream.h"
#include "ui/core/sync/outbox.h"
#include "ui/core/sync/queue_entry.h"
#include "ui/core/sync/rejected_changes.h"
#include "ui/core/sync/sync_requests.h"
#include "ui/core/sync/sync_status.h"
#include "ui/runtime/scope.h"
#include "ui/runtime/task.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vx::sync {

// What the session gives the engine when it starts it.
struct SyncOptions {
  SyncOptions() {}
  // The bearer token, read afresh for every request; nothing: no Authorization header.
  std::function<std::optional<std::string>()> getToken;
  // The base URL with "/api/v1"; empty: the requester's (api::getBaseURL).
  std::function<std::string()> getBaseURL;
  // The account (the seller id) whose queue this is. Entries are tagged with it and only ever
  // sent under this session; its set-aside entries come back when it starts.
  std::string accountId;
  // Called with the status after every change.
  std::function<void(const SyncStatus&)> onStatus;
};

// The offline sync engine: pulls backend changes into the synced tables, listens to the change
// stream, and pushes the queue in batches with back-off. One per running interface; every step
// runs on the interface loop and reads time from its clock.
//
// Every step that waits re-checks the run counter, which stop() advances, and drops its work
// when it changed: nothing of an old session reaches the tables after sign-out.
class SyncEngine {
public:
  static constexpr std::size_t kBatchSize = 25;
  static constexpr int kMaxPagesPerRun = 100;
  static constexpr ui::Millis kPeriodicPullMs = 60000;
  static constexpr ui::Millis kBackoffStartMs = 2000;
  static constexpr ui::Millis kBackoffMaxMs = 300000;
  static constexpr ui::Millis kStreamDelayStartMs = 2000;
  static constexpr ui::Millis kStreamDelayMaxMs = 30000;

  SyncEngine(); // the running interface's loop, tables, queue and flag
  ~SyncEngine();
  SyncEngine(const SyncEngine&) = delete;
  SyncEngine& operator=(const SyncEngine&) = delete;

  void start(SyncOptions options);
  void stop();
  // Sign-out: stop() and forget the session's options, so nothing can start it again for them.
  void forgetSession();
  bool started() const { return started_; }

  // One pull run (cursor pages until done); a pull asked for while one runs is served after it.
  ui::Task<void> pull();
  // One push of the next batch; the rest follows by the schedule (at once, or after back-off).
  ui::Task<void> drain();
  ui::Task<void> refreshNow();
  // The empty state's "Retry": starts the engine again with the options of the session that
  // started it (when it was stopped without a sign-out in between), then refreshes.
  ui::Task<void> retry();
  // Sign-out: pushes until the queue is empty or a push settles nothing, waiting for no back-off.
  // True when nothing is left queued.
  ui::Task<bool> syncNow();
  void clearSyncMeta();
  // See tokenArrived() below. Until then no request leaves: without the token each would be
  // refused as signed out.
  void tokenArrived();

  // Starts work in the engine's own scope (it ends with stop()).
  void spawn(ui::Task<void> task);

  std::uint64_t runCounter() const { return run_; }
  ui::Millis backoffMs() const { return backoffMs_; }
  ui::Millis streamDelayMs() const { return streamDelayMs_; }
  bool drainScheduled() const;

private:
  struct PullResume {
    std::string since;
    std::string cursor;
    std::optional<std::string> serverTime;
  };

  SyncEndpoint endpoint() const;
  bool forced() const;
  bool waitingForToken() const;
  void publish(const std::function<void(SyncStatus&)>& change);
  void publishSyncing();
  void publishPending();
  std::optional<std::string> storedLastPulledAt();

  ui::Task<void> startAsync(std::uint64_t run);
  ui::Task<void> pullThenGoLive(std::uint64_t run);
  void goLive();
  void onForcedOffline(bool on);

  ui::Task<void> pullRun(std::uint64_t run);
  ui::Task<void> pullPages(std::uint64_t run);
  void applyChanges(nlohmann::json& changes);
  void overlayPending(TableStore& table, const std::vector<std::string>& ids);

  ui::Task<void> drainRun(std::uint64_t run);
  // One batch: true when any entry settled.
  ui::Task<bool> pushOnce(std::uint64_t run);
  bool settle(const std::vector<QueueEntry>& batch, const nlohmann::json& results);
  void scheduleDrain(ui::Millis delay);
  void backOff();
  ui::Task<void> waitForPush();
  void endPush();
  void announceSales(std::size_t count);

  void openStream();
  void closeStream();
  void streamEnded();
  void startPeriodic();
  void stopPeriodic();

  ui::Loop* loop_;
  Outbox* outbox_;
  SyncTables* tables_;
  SyncStatusStore* status_;
  RejectedChanges* rejected_;
  std::optional<SyncOptions> options_;
  // The options of the signed-in session; forgotten by forgetSession() at sign-out.
  std::optional<SyncOptions> sessionOptions_;
  bool started_ = false;
  std::uint64_t run_ = 0;
  std::unique_ptr<api::AbortController> abort_;

  bool pullRunning_ = false;
  bool pullWanted_ = false;
  std::optional<PullResume> resume_;

  bool pushRunning_ = false;
  bool drainWanted_ = false;
  bool settling_ = false; // the engine is changing the queue itself
  ui::Millis backoffMs_ = kBackoffStartMs;
  ui::TimerId drainTimer_ = 0;
  std::vector<ui::Completion<bool>::Resolver> pushWaiters_;

  bool streamAllowed_ = false;
  std::unique_ptr<api::EventStream> stream_;
  ui::TimerId reconnectTimer_ = 0;
  ui::Millis streamDelayMs_ = kStreamDelayStartMs; // not reset within one run of the interface
  ui::TimerId periodicTimer_ = 0;

  ui::Subscription outboxChanges_;
  ui::Subscription flagChanges_;
  ui::Subscription rejectedChanges_;
  ui::Subscription statusChanges_;
  std::unique_ptr<ui::Scope> scope_; // last: its tasks end before the fields they use
};

SyncEngine& syncEngine();

// The engine of the running interface, under the names the session and the screens use.
void startSync(SyncOptions options);
void stopSync();
ui::Task<void> pull();
ui::Task<void> drain();
ui::Task<void> refreshNow();
void clearSyncMeta();
// The session's token has arrived after the engine started without it (a keyring unlocked
// late): the pull, the queue's push and the change stream begin now.
void tokenArrived();

// Sign-out support (see sync.h for the order of the steps).
// Entries not yet accepted by the backend (for the sign-out confirmation).
std::size_t pendingForSignOut();
ui::Task<bool> syncNow();
// Moves the queue aside for `accountId` (or for the account each entry was made under) and
// empties it. False when it could not be stored: the entries then stay queued, tagged with their
// account, and are never sent under another one.
bool setAsideQueueForAccount(const std::string& accountId);
// Puts that account's set-aside entries back in front of the queue; how many came back.
// startSync does it by itself for its accountId.
std::size_t restoreQueueForAccount(const std::string& accountId);

} // namespace vx::sync
