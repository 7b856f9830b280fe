#pragma once

#include "sandbox/accounts.h"
#include "sandbox/change_feed.h"
#include "sandbox/faults.h"
#include "sandbox/payments.h"
#include "sandbox/sandbox.h"
#include "sandbox/sqlite.h"
#include "sandbox/store.h"
#include "sandbox/time_text.h"

#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>

namespace vx::sandbox {

using nlohmann::json;

// Everything one running sandbox knows. Request handlers take `mutex` for their whole run, so the
// store and the fields below are only ever used by one thread at a time; the change feed and the
// faults have locks of their own because streams and the pre-routing step use them unlocked.
class Core {
public:
  explicit Core(SandboxOptions options);

  // Opens and migrates the store, loads or creates the token secret, seeds when empty, and sets
  // the demo owner's password for this run.
  bool open(std::string& error);

  std::int64_t now() const;
  std::string nowIso() const { return isoFromMillis(now()); }
  // The time a pull reports, and the time a change is filed under. A change is always filed
  // after every server time already handed out, so that a pull "since" that time sees it and
  // nothing older is sent twice, even when the clock has not moved in between.
  std::string serverTime();
  std::string changeTime();
  void log(const std::string& line) const;

  // Stores a document (created_at kept when present, updated_at now) and tells the streams.
  json save(const std::string& collection, const std::string& sellerId, json doc);
  void remove(const std::string& collection, const std::string& sellerId, const std::string& id);
  void announce(const std::string& sellerId, const std::string& table, const std::string& id,
                const std::string& op);

  // Remembers a one-time code for the test controls and writes it to the log.
  void deliverCode(const std::string& email, const std::string& code, const std::string& what,
                   const std::string& note = {});

  SandboxOptions options;
  std::unique_ptr<Database> db;
  std::unique_ptr<Store> store;
  std::unique_ptr<Accounts> accounts;
  ChangeFeed feed;
  Faults faults;
  std::mutex mutex;

  std::string tokenSecret;
  std::string controlToken;
  DemoCredentials demo;
  PaymentOutcome mpesaOutcome, cardOutcome;
  std::map<std::string, PaymentAttempt> attempts; // by order id
  std::map<std::string, std::string> lastCodes;   // by e-mail address
  SandboxCounts counts;

private:
  std::int64_t changeFloorMs_ = 0;
  std::int64_t lastChangeMs_ = 0;
};

} // namespace vx::sandbox
