#pragma once

#include "sandbox/sqlite.h"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace vx::sandbox {

// Sign-in state kept beside the documents: accounts with their password hashes, login
// challenges, e-mailed codes and staff invitations. Codes and invitation tokens are stored only
// as SHA-256 digests.
class Accounts {
public:
  explicit Accounts(Database& db) : db_(db) {}

  struct User {
    std::string id, email, passwordHash, sellerId, kind; // kind: "owner" or "staff"
    std::string phone;                                   // WhatsApp number, digits with "+"
    bool active = true;
  };
  std::optional<User> userByEmail(const std::string& email);
  std::optional<User> userById(const std::string& id);
  void createUser(const User& user, const std::string& createdAt);
  void setPassword(const std::string& userId, const std::string& hash);
  void setActive(const std::string& userId, bool active);

  struct Challenge {
    std::string id, userId;
    std::int64_t expiresMs = 0;
    std::string channel, codeHash;
    std::int64_t codeExpiresMs = 0, sentMs = 0;
    int attempts = 0;
    bool used = false;
  };
  void saveChallenge(const Challenge& challenge);
  std::optional<Challenge> challenge(const std::string& id);

  struct EmailCode {
    std::string email, purpose, codeHash; // purpose: "verify" or "reset"
    std::int64_t expiresMs = 0, sentMs = 0;
    int attempts = 0;
  };
  void saveEmailCode(const EmailCode& code);
  std::optional<EmailCode> emailCode(const std::string& email, const std::string& purpose);
  void removeEmailCode(const std::string& email, const std::string& purpose);
  void markVerified(const std::string& email, std::int64_t atMs);
  std::optional<std::int64_t> verifiedAt(const std::string& email);

  struct Invitation {
    std::string id, sellerId, email, role;
    nlohmann::json permissions = nlohmann::json::array();
    std::string tokenHash, status; // status: "pending", "accepted" or "revoked"
    std::int64_t expiresMs = 0;
    std::string createdAt;
  };
  void saveInvitation(const Invitation& invitation);
  std::optional<Invitation> invitationByTokenHash(const std::string& tokenHash);
  std::optional<Invitation> invitation(const std::string& sellerId, const std::string& id);
  std::vector<Invitation> pendingInvitations(const std::string& sellerId);

private:
  Database& db_;
};

} // namespace vx::sandbox
