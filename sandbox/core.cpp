/*
 * Opens the sandbox's state and carries document writes to the store and the change feed. open
 * must succeed first, because save and remove go straight through the store pointer it creates.
 * Both stamp the stored row with changeTime and only then announce the change to the seller.
 * serverTime and changeTime share two millisecond marks, so each can push the other forward.
 */
#include "sandbox/core.h"

#include "sandbox/crypto.h"
#include "sandbox/seed.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace vx::sandbox {

Core::Core(SandboxOptions opts)
    : options(std::move(opts)), mpesaOutcome(options.mpesa), cardOutcome(options.card) {
}

bool Core::open(std::string& error) {
  db = Database::open(options.dataPath, error);
  if (!db) return false;
  store = std::make_unique<Store>(*db);
  accounts = std::make_unique<Accounts>(*db);
  try {
    store->migrate();
    if (!options.tokenSecret.empty()) {
      // A secret from the options wins over the saved one and is not written back, so a later run
      // without it returns to the saved value or creates one.
      tokenSecret = options.tokenSecret;
    } else if (auto saved = store->setting("token_secret")) {
      tokenSecret = *saved;
    } else {
      // Kept with the data so that tokens survive a restart of the same shop.
      tokenSecret = randomHex(32);
      store->setSetting("token_secret", tokenSecret);
    }
    controlToken = randomHex(16);
    if (options.seed && !store->hasAnySeller()) seedDemoShop(*this);
    resetDemoPasswords(*this);
  } catch (const std::exception& e) {
    error = e.what();
    return false;
  }
  return true;
}

std::int64_t Core::now() const {
  if (options.clock) return options.clock();
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

std::string Core::serverTime() {
  // With the clock stuck at 1000, a first call returns 1000 and raises the floor to 1001, so the
  // next change is filed at 1001. The call after that returns 1001, not 1000, and raises the floor
  // to 1002.
  std::int64_t ms = std::max(now(), lastChangeMs_);
  changeFloorMs_ = std::max(changeFloorMs_, ms + 1);
  return isoFromMillis(ms);
}

std::string Core::changeTime() {
  std::int64_t ms = std::max(now(), changeFloorMs_);
  lastChangeMs_ = std::max(lastChangeMs_, ms);
  return isoFromMillis(ms);
}

void Core::log(const std::string& line) const {
  if (options.log) {
    options.log(line);
  } else {
    std::fprintf(stderr, "%s\n", line.c_str());
  }
}

json Core::save(const std::string& collection, const std::string& sellerId, json doc) {
  std::string at = nowIso();
  if (!doc.contains("created_at") || !doc["created_at"].is_string()) doc["created_at"] = at;
  doc["updated_at"] = at;
  if (collection != "sellers") doc["seller_id"] = sellerId;
  // Looked up before put, because afterwards the document would be found every time and a new one
  // announced as an update.
  bool existed = store->get(collection, sellerId, doc["_id"].get<std::string>()).has_value();
  store->put(collection, sellerId, doc, changeTime());
  announce(sellerId, collection, doc["_id"], existed ? "update" : "create");
  return doc;
}

void Core::remove(const std::string& collection, const std::string& sellerId,
                  const std::string& id) {
  store->tombstone(collection, sellerId, id, nowIso(), changeTime());
  announce(sellerId, collection, id, "delete");
}

void Core::announce(const std::string& sellerId, const std::string& table, const std::string& id,
                    const std::string& op) {
  json data = {{"table", table}, {"id", id}, {"op", op}};
  feed.publish(sellerId, {"change", data.dump()});
}

void Core::deliverCode(const std::string& email, const std::string& code, const std::string& what,
                       const std::string& note) {
  lastCodes[email] = code;
  log("[sandbox] " + what + " for " + email + ": " + code + note);
}

} // namespace vx::sandbox
