#pragma once

#include <filesystem>

namespace vx::storage {

// Where this user's profile lives: $VENDRIX_DATA_DIR when set (tests, the demo), else
// $XDG_DATA_HOME/vendrix, else ~/.local/share/vendrix.
std::filesystem::path dataDirectory();

// Creates `dir` (and missing parents) with mode 0700, or tightens an existing directory that
// others can read or enter to 0700: the profile database may hold the sign-in token. Returns
// false, with the reason in `error`, when that could not be done.
bool ensurePrivateDirectory(const std::filesystem::path& dir, std::string& error);

} // namespace vx::storage
