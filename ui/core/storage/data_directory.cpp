/*
 * Chooses the profile folder from the environment and makes a folder private to its user.
 * dataDirectory only works out a path and creates nothing; ensurePrivateDirectory does the work on
 * disk and hands failures back as text.
 */
#include "ui/core/storage/data_directory.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace vx::storage {
namespace {

// Unset and set-but-empty both come back as an empty string, so callers test one condition.
std::string env(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string(value) : std::string();
}

std::filesystem::path homeDirectory() {
  if (auto home = env("HOME"); !home.empty()) return home;
  if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
  return "/tmp";
}

} // namespace

std::filesystem::path dataDirectory() {
  if (auto dir = env("VENDRIX_DATA_DIR"); !dir.empty()) return std::filesystem::absolute(dir);
  // Relative XDG paths are invalid by the base-directory rules and are ignored.
  if (auto xdg = env("XDG_DATA_HOME"); !xdg.empty() && xdg.front() == '/')
    return std::filesystem::path(xdg) / "vendrix";
  return homeDirectory() / ".local" / "share" / "vendrix";
}

bool ensurePrivateDirectory(const std::filesystem::path& dir, std::string& error) {
  // Parents are created 0700 as well, as the base-directory rules ask for missing ones.
  std::filesystem::path partial;
  for (const auto& part : dir) {
    partial /= part;
    // EEXIST also passes when the existing part is a plain file; the S_ISDIR check after the loop
    // catches that for the last part.
    if (::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) {
      error = "cannot create " + partial.string() + ": " + std::strerror(errno);
      return false;
    }
  }
  struct stat st {};
  if (::stat(dir.c_str(), &st) != 0) {
    error = "cannot read " + dir.string() + ": " + std::strerror(errno);
    return false;
  }
  if (!S_ISDIR(st.st_mode)) {
    error = dir.string() + " is not a directory";
    return false;
  }
  // 0077 covers the group and other bits: 0750 leaves 0050 and is tightened, 0700 leaves 0 and
  // skips the chmod.
  if ((st.st_mode & 0077) != 0 && ::chmod(dir.c_str(), 0700) != 0) {
    error = "cannot restrict " + dir.string() + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

} // namespace vx::storage
