/*
 * Prepares the profile directory, locks it and, for a demo, starts the shop under that lock,
 * giving both back as one movable hold, or nothing with the reason in error.
 */
#include "host/app/profile_start.h"

#include "host/app/demo.h"
#include "sandbox/sandbox.h"
#include "ui/core/storage/data_directory.h"

namespace vx::host {

// Defined here, where Sandbox is a complete type, because unique_ptr needs the full type to delete
// it and the header only forward-declares it.
ProfileHold::ProfileHold() = default;
ProfileHold::ProfileHold(ProfileHold&&) noexcept = default;
ProfileHold& ProfileHold::operator=(ProfileHold&&) noexcept = default;

ProfileHold::~ProfileHold() {
  demo.reset();
  lock.reset();
}

std::optional<ProfileHold> takeProfile(bool demo, std::string& error) {
  const auto dir = storage::dataDirectory();
  if (!storage::ensurePrivateDirectory(dir, error)) {
    error = "the profile directory " + dir.string() + " cannot be used: " + error;
    return std::nullopt;
  }
  ProfileHold hold;
  platform::ProfileLock::Outcome outcome;
  std::string why;
  hold.lock = platform::ProfileLock::acquire(dir, outcome, why);
  if (!hold.lock) {
    error = outcome == platform::ProfileLock::Outcome::HeldElsewhere
                ? platform::ProfileLock::heldElsewhereMessage(dir)
                : "the profile cannot be locked: " + why;
    return std::nullopt;
  }
  if (demo) {
    hold.demo = startDemoBackend(error);
    // Returning destroys hold, which lets go of the lock just taken.
    if (!hold.demo) return std::nullopt;
  }
  return hold;
}

} // namespace vx::host
