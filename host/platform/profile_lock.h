#pragma once

#include <filesystem>
#include <memory>
#include <string>

namespace vx::platform {

// One running Vendrix per profile, whichever way it runs (the desktop window, `--serve`, the
// demo): an exclusive flock on a file in the profile's data directory, held for the life of
// the process. The kernel lets it go when the process ends, however it ends, so a crash leaves
// no stale lock behind. The file descriptor is close-on-exec: the web view's processes and
// anything else started later never hold it.
class ProfileLock {
public:
  enum class Outcome { Acquired, HeldElsewhere, Failed };

  ~ProfileLock();
  ProfileLock(const ProfileLock&) = delete;
  ProfileLock& operator=(const ProfileLock&) = delete;

  // Takes the lock of the profile in `dataDir`, which must exist (storage::ensurePrivateDirectory
  // makes it). The lock when acquired; otherwise null with the outcome and, for Failed, the
  // reason in `error`.
  static std::unique_ptr<ProfileLock> acquire(const std::filesystem::path& dataDir,
                                              Outcome& outcome, std::string& error);

  // What a second launch says when another Vendrix holds the profile (without the program's
  // name in front).
  static std::string heldElsewhereMessage(const std::filesystem::path& dataDir);

  static constexpr const char* kFileName = "vendrix.lock";

private:
  explicit ProfileLock(int fd) : fd_(fd) {}
  int fd_;
};

} // namespace vx::platform
