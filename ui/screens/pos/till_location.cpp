/*
 * Keeps the chosen branch in step with sync storage and the backend's list. hydrate reads the
 * stored choice before it spawns refresh, so the reply is weighed against that choice and not
 * against nothing. refresh filters the reply, lets chooseTillLocation decide and writes storage
 * only when the outcome differs from the state, while select writes each time. Both set the state
 * first and then call store.
 */
#include "ui/screens/pos/till_location.h"

#include "ui/core/api/api_response.h"
#include "ui/core/api/seller_api.h"
#include "ui/core/storage/sync_storage.h"
#include "ui/screens/pos/catalogue.h"

#include <algorithm>

namespace vx::pos {

using nlohmann::json;

namespace {

// Only a boolean false in `active` drops a record; a missing flag or another type, such as 0,
// leaves it in.
std::vector<TillLocation> activeLocations(const json& body) {
  json list = api::listFrom(body, "locations");
  std::vector<TillLocation> out;
  for (const auto& l : list) {
    if (!l.is_object()) continue;
    auto active = l.find("active");
    if (active != l.end() && active->is_boolean() && !active->get<bool>()) continue;
    TillLocation t{displayTextOf(l, "_id"), displayTextOf(l, "name")};
    if (t.id.empty() || t.name.empty()) continue;
    out.push_back(std::move(t));
  }
  return out;
}

} // namespace

std::optional<TillLocation> chooseTillLocation(const std::optional<TillLocation>& current,
                                               const std::vector<TillLocation>& locations) {
  if (locations.empty()) return std::nullopt;
  if (current) {
    auto listed = std::find_if(locations.begin(), locations.end(),
                               [&](const TillLocation& l) { return l.id == current->id; });
    if (listed != locations.end()) return *listed;
    if (locations.size() == 1) return locations.front();
    return std::nullopt;
  }
  if (locations.size() == 1) return locations.front();
  return std::nullopt;
}

TillLocationStore::TillLocationStore() : scope_(std::make_unique<ui::Scope>()) {
}

TillLocationStore::~TillLocationStore() = default;

void TillLocationStore::hydrate() {
  if (!state().hydrated) {
    json stored = storage::storage().get(kTillLocationKey);
    std::optional<TillLocation> location;
    if (stored.is_object()) {
      TillLocation t{displayTextOf(stored, "id"), displayTextOf(stored, "name")};
      // The id alone is enough here, because the next refresh matches by id and takes the name
      // from the listed record.
      if (!t.id.empty()) location = t;
    }
    set([&](TillLocationState& s) {
      s.location = location;
      s.hydrated = true;
    });
  }
  scope_->spawn(refresh());
}

ui::Task<void> TillLocationStore::refresh() {
  api::Response r = co_await api::sellerAPI::getLocations();
  if (!r) co_return; // the current state stays
  std::vector<TillLocation> locations = activeLocations(r->data);
  // The state is read after the await, so a select made while the request ran is the choice that
  // counts.
  const auto chosen = chooseTillLocation(state().location, locations);
  // Must be worked out before set, which overwrites the value it compares with.
  const bool changed = chosen != state().location;
  set([&](TillLocationState& s) {
    s.locations = locations;
    s.location = chosen;
  });
  if (changed) store(chosen);
}

void TillLocationStore::select(std::optional<TillLocation> location) {
  set([&](TillLocationState& s) { s.location = location; });
  store(location);
}

void TillLocationStore::store(const std::optional<TillLocation>& location) {
  if (location)
    storage::storage().set(kTillLocationKey, json{{"id", location->id}, {"name", location->name}});
  else
    storage::storage().remove(kTillLocationKey);
}

} // namespace vx::pos
