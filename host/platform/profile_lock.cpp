/*
 * Takes an exclusive lock on a file in the data directory and hands the descriptor to an object,
 * so the lock lasts as long as that object. The file's content is not used, and its presence alone
 * does not mean the profile is taken.
 */
#include "host/platform/profile_lock.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace vx::platform {

namespace fs = std::filesystem;

std::unique_ptr<ProfileLock> ProfileLock::acquire(const fs::path& dataDir, Outcome& outcome,
                                                  std::string& error) {
  outcome = Outcome::Failed;
  const fs::path file = dataDir / kFileName;
  int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    error = "cannot open " + file.string() + ": " + std::strerror(errno);
    return nullptr;
  }
  int rc;
  do {
    // LOCK_NB makes a held lock return at once instead of waiting; an interrupted call says
    // nothing about the holder, so it is repeated.
    rc = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    // Saved before the close, which may overwrite errno.
    const int why = errno;
    ::close(fd);
    if (why == EWOULDBLOCK) {
      // error stays untouched here, since only Failed comes with a reason.
      outcome = Outcome::HeldElsewhere;
      return nullptr;
    }
    error = "cannot lock " + file.string() + ": " + std::strerror(why);
    return nullptr;
  }
  outcome = Outcome::Acquired;
  return std::unique_ptr<ProfileLock>(new ProfileLock(fd));
}

ProfileLock::~ProfileLock() {
  ::close(fd_); // closing the only descriptor releases the lock
}

std::string ProfileLock::heldElsewhereMessage(const fs::path& dataDir) {
  return "Vendrix is already running with the profile in " + dataDir.string() +
         " (a window or `vendrix --serve`). Use that one, or quit it first; "
         "VENDRIX_DATA_DIR chooses another profile.";
}

} // namespace vx::platform
