#pragma once

#include "ui/runtime/context.h"
#include "ui/runtime/scope.h"
#include "ui/runtime/store.h"
#include "ui/runtime/task.h"
#include "ui/screens/pos/cart_types.h"

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace vx::pos {

// Sync-namespace key of the chosen branch ({"id", "name"}).
inline constexpr std::string_view kTillLocationKey = "pos.till_location";

struct TillLocationState {
  std::optional<TillLocation> location;
  std::vector<TillLocation> locations;
  bool hydrated = false;

  bool operator==(const TillLocationState&) const = default;
};

// `useTillLocation`: the branch this till's sales are recorded at.
class TillLocationStore : public ui::Store<TillLocationState> {
public:
  TillLocationStore();
  ~TillLocationStore() override;

  // The first call reads the stored choice (used when it has an id), then refreshes in the
  // background; later calls only refresh.
  void hydrate();
  // Asks the backend for the locations and chooses: see chooseTillLocation. Failures are ignored.
  ui::Task<void> refresh();
  // Sets the choice and stores it, or removes the key for none.
  void select(std::optional<TillLocation> location);

private:
  void store(const std::optional<TillLocation>& location);
  std::unique_ptr<ui::Scope> scope_;
};

inline TillLocationStore& useTillLocation() {
  return ui::use<TillLocationStore>();
}

// The choice after a refresh: none without locations; a choice no longer listed gives way to the
// only location, else none; no choice and exactly one location → that one; a listed choice is
// the listed record (its name may have changed); no choice among two or more stays none.
std::optional<TillLocation> chooseTillLocation(const std::optional<TillLocation>& current,
                                               const std::vector<TillLocation>& locations);

} // namespace vx::pos
