#pragma once

#include "host/platform/profile_lock.h"

#include <memory>
#include <optional>
#include <string>

namespace vx::sandbox {
class Sandbox;
}

namespace vx::host {

// What one run of `vendrix` holds while its interface runs: the profile's lock (one Vendrix
// per profile, window or `--serve`) and, for `--demo`, the embedded sandbox shop.
struct ProfileHold {
  std::unique_ptr<platform::ProfileLock> lock;
  std::unique_ptr<sandbox::Sandbox> demo;

  ProfileHold();
  ProfileHold(ProfileHold&&) noexcept;
  ProfileHold& operator=(ProfileHold&&) noexcept;
  ~ProfileHold(); // the shop stops before the lock is let go
};

// Takes the profile in storage::dataDirectory() and then, with `demo`, starts the sandbox shop
// (which keeps its data in the profile). Nothing when either failed, with the sentence to print
// in `error` (without the program's name): another Vendrix holds the profile, or the directory
// or the shop could not be set up. Call it only once this launch knows it is the one that runs,
// so that a launch that hands over starts nothing.
std::optional<ProfileHold> takeProfile(bool demo, std::string& error);

} // namespace vx::host
