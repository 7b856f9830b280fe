#pragma once

#include "ui/core/api/api_response.h"
#include "ui/core/api/auth_api.h"
#include "ui/runtime/context.h"
#include "ui/runtime/scope.h"
#include "ui/runtime/store.h"
#include "ui/runtime/task.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vx::api {
class Requester;
}
namespace vx::storage {
class SharedPending;
}

namespace vx::session {

// Who is signed in. The seller is the business; the staff record is set when a staff member
// (not the owner) is signed in.
struct AuthState {
  nlohmann::json seller; // null when signed out
  std::optional<std::string> token;
  nlohmann::json staff; // null for the owner
  bool isAuthenticated = false;
  bool isLoading = false; // a sign-in or registration through the store is under way
  bool isReady = false;   // start-up restoration has finished
  bool isStaff = false;
  // The session was restored from the cache while the secret store has not given the token yet
  // (a keyring waiting to be unlocked): the till works and queues, nothing goes to the backend.
  bool awaitingKeyring = false;

  bool operator==(const AuthState&) const = default;
};

// Local-storage keys of the session (the token is kept by the token vault).
inline constexpr std::string_view kSellerDataKey = "seller_data";
inline constexpr std::string_view kStaffDataKey = "staff_data";

inline constexpr std::string_view kInvalidSession =
    "Login verification did not return a valid session. Please sign in again.";

class InvalidSessionError : public std::runtime_error {
public:
  InvalidSessionError() : std::runtime_error(std::string(kInvalidSession)) {}
};

// The session store `useAuthStore`: the signed-in business, staff member and bearer token, their
// persistence, start-up restoration and sign-out. Creating it registers the requester's
// unauthorized handler (an expired token signs the person out) and its token source.
class AuthStore : public ui::Store<AuthState> {
public:
  AuthStore();
  ~AuthStore() override;

  // How long start-up waits for the secret store's token before it goes on without it.
  static constexpr ui::Millis kTokenWaitMs = 3000;

  // Start-up: restores a cached session at once (the sync engine starts from it), then refreshes
  // the business. A 401 on that refresh signs out; any other failure keeps the cached session.
  // Sets isReady in every case. When the secret store has not answered within kTokenWaitMs, the
  // cached session is restored without its token (awaitingKeyring): backend calls wait for it,
  // and once it arrives sync starts; a store that then holds no token signs out.
  ui::Task<void> initialize();

  // Starts a session from a successful sign-in or registration. Throws InvalidSessionError when
  // the token is missing or the seller has no `_id`. Another account's session, if one is active,
  // is ended first, so nothing of it is sent under the new token.
  ui::Task<void> completeLogin(std::string token, nlohmann::json seller,
                               nlohmann::json staff = nullptr);
  // A staff member's session after accepting an invitation.
  ui::Task<void> loginAsStaff(std::string token, nlohmann::json staff, nlohmann::json seller);

  // Ends the session: the sign-out steps (push withdrawal), the sync engine stopped, the synced
  // tables, queue and metadata cleared (unsent changes set aside for this account), the session
  // keys removed, the fields signed out. A second call while one runs waits for it.
  ui::Task<void> logout();

  // Reads the seller record again and stores it; failures are ignored.
  ui::Task<void> loadSellerProfile();
  void setSeller(nlohmann::json seller);
  void setStaff(nlohmann::json staff);

  // True for the owner; for a staff member exactly when the key is in `permissions`. Nobody
  // holds a permission while signed out.
  bool hasPermission(std::string_view key) const;

  // Thin wrappers over authAPI.login and authAPI.register that set isLoading while they run.
  ui::Task<api::Response> login(std::string email, std::string password);
  ui::Task<api::Response> register_(api::Registration registration);

  // Work that sign-out does first (the push withdrawal of the notifications). Failures are
  // ignored: the rest of sign-out always runs.
  void addSignOutStep(std::function<ui::Task<void>()> step);

  // The person the current session belongs to (the staff member's id, else the seller's), or
  // empty when signed out.
  std::string accountId() const;

private:
  ui::Task<void> runLogout();
  ui::Task<void> startSession(std::string token, nlohmann::json seller, nlohmann::json staff);
  void spawn(ui::Task<void> task);
  void markReady();
  ui::Task<void> awaitToken();

  api::Requester* requester_ = nullptr;
  std::vector<std::function<ui::Task<void>()>> signOutSteps_;
  std::shared_ptr<storage::SharedPending> loggingOut_;
  // Advances with every session start and end, so an answer for an older session is dropped.
  std::uint64_t sessionGeneration_ = 0;
  std::unique_ptr<ui::Scope> scope_;
};

inline AuthStore& useAuthStore() {
  return ui::use<AuthStore>();
}

// The person a seller and staff record belong to: the staff member's `_id` when there is a staff
// record, else the seller's.
std::string accountIdOf(const nlohmann::json& seller, const nlohmann::json& staff);

} // namespace vx::session
