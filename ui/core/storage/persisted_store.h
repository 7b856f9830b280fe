#pragma once

#include "ui/core/storage/database.h"
#include "ui/runtime/context.h"
#include "ui/runtime/invalidate.h"
#include "ui/runtime/store.h"

#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>

namespace vx::storage {

// The local-storage key a persisted store keeps its whole value under.
class PersistedKey {
public:
  enum class Kind { PlainJson, PlainText, Sync };

  // A plain key holding JSON text ("pinned_tools", "pos_printer_config").
  static PersistedKey plain(std::string key) { return {Kind::PlainJson, std::move(key)}; }
  // A plain key holding raw text ("kiosk_exit_pin"): the store reads and writes a JSON string.
  static PersistedKey plainText(std::string key) { return {Kind::PlainText, std::move(key)}; }
  // A key of the sync namespace, given by its logical key ("pos.till_location").
  static PersistedKey sync(std::string logicalKey) { return {Kind::Sync, std::move(logicalKey)}; }

  Kind kind() const { return kind_; }
  const std::string& key() const { return key_; }

private:
  PersistedKey(Kind kind, std::string key) : kind_(kind), key_(std::move(key)) {}
  Kind kind_;
  std::string key_;
};

// The stored value under `key`, or null when it is absent, unreadable or not JSON.
nlohmann::json readPersisted(Database& db, const PersistedKey& key);
// Writes the whole value; a failed write is dropped (and logged once).
void writePersisted(Database& db, const PersistedKey& key, const nlohmann::json& value);

// The default object with the stored object's top-level fields over it, so that fields added in
// later versions take their defaults; nullopt when `stored` is not an object.
std::optional<nlohmann::json> mergeOverDefaults(const nlohmann::json& defaults,
                                                const nlohmann::json& stored);

// A store whose state survives restarts:
//   hydrate     reads the key once; `parse` checks the shape and merges it over the default
//               (nullopt: wrong shape, ignored, the default stays); isHydrated() becomes true in
//               every case, success or failure;
//   write-through: every change writes the whole new value at once (the store's first
//               listener, before any other); hydrating does not write back.
template <class State> class PersistedStore : public ui::Store<State> {
public:
  using Parse =
      std::function<std::optional<State>(const nlohmann::json& stored, const State& defaults)>;
  using Serialize = std::function<nlohmann::json(const State&)>;

  PersistedStore(Database& db, PersistedKey key, State defaults, Parse parse, Serialize serialize)
      : ui::Store<State>(defaults), db_(&db), key_(std::move(key)), defaults_(std::move(defaults)),
        parse_(std::move(parse)), serialize_(std::move(serialize)) {
    writeThrough_ = this->subscribe([this](const State& next, const State&) {
      if (!hydrating_) writePersisted(*db_, key_, serialize_(next));
    });
  }

  // On the running interface's Database.
  PersistedStore(PersistedKey key, State defaults, Parse parse, Serialize serialize)
      : PersistedStore(ui::use<Database>(), std::move(key), std::move(defaults), std::move(parse),
                       std::move(serialize)) {}

  bool isHydrated() const { return hydrated_; }

  void hydrate() {
    if (hydrated_) return;
    const auto stored = readPersisted(*db_, key_);
    if (!stored.is_null()) {
      std::optional<State> loaded;
      try {
        loaded = parse_(stored, defaults_);
      } catch (const nlohmann::json::exception&) {
        loaded.reset(); // a shape the parser did not expect counts as wrong
      }
      if (loaded) {
        hydrating_ = true;
        this->replace(std::move(*loaded));
        hydrating_ = false;
      }
    }
    hydrated_ = true;
    ui::notifyStateChanged();
  }

  const PersistedKey& key() const { return key_; }

private:
  Database* db_;
  PersistedKey key_;
  State defaults_;
  Parse parse_;
  Serialize serialize_;
  bool hydrated_ = false;
  bool hydrating_ = false;
  ui::Subscription writeThrough_;
};

} // namespace vx::storage
