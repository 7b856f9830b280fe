#pragma once

#include "ui/runtime/context.h"
#include "ui/runtime/store.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace vx::session {

// Who is signed in. The seller is the business; the staff record is set when a staff member
// (not the owner) is signed in.
struct AuthState {
  nlohmann::json seller; // null when signed out
  std::optional<std::string> token;
  nlohmann::json staff; // null for the owner
  bool isAuthenticated = false;
  bool isLoading = false;
  bool isReady = false; // start-up restoration has finished
  bool isStaff = false;

  bool operator==(const AuthState&) const = default;
};

class AuthStore : public ui::Store<AuthState> {};

inline AuthStore& useAuthStore() {
  return ui::use<AuthStore>();
}

} // namespace vx::session
