#include "sandbox/accounts.h"

namespace vx::sandbox {
namespace {

Accounts::User readUser(Statement& q) {
  return {q.text(0), q.text(1), q.text(2), q.text(3), q.text(4), q.text(5), q.integer(6) != 0};
}

Accounts::Invitation readInvitation(Statement& q) {
  Accounts::Invitation inv;
  inv.id = q.text(0);
  inv.sellerId = q.text(1);
  inv.email = q.text(2);
  inv.role = q.text(3);
  inv.permissions = nlohmann::json::parse(q.text(4), nullptr, false);
  if (!inv.permissions.is_array()) inv.permissions = nlohmann::json::array();
  inv.tokenHash = q.text(5);
  inv.status = q.text(6);
  inv.expiresMs = q.integer(7);
  inv.createdAt = q.text(8);
  return inv;
}

constexpr const char* kUserColumns =
    "SELECT id, email, password_hash, seller_id, kind, phone, active FROM users ";
constexpr const char* kInvitationColumns =
    "SELECT id, seller_id, email, role, permissions, token_hash, status, expires_ms, created_at "
    "FROM invitations ";

} // namespace

std::optional<Accounts::User> Accounts::userByEmail(const std::string& email) {
  auto q = db_.prepare((std::string(kUserColumns) + "WHERE email = ?").c_str());
  q.bind(1, email);
  if (!q.step()) return std::nullopt;
  return readUser(q);
}

std::optional<Accounts::User> Accounts::userById(const std::string& id) {
  auto q = db_.prepare((std::string(kUserColumns) + "WHERE id = ?").c_str());
  q.bind(1, id);
  if (!q.step()) return std::nullopt;
  return readUser(q);
}

void Accounts::createUser(const User& u, const std::string& createdAt) {
  auto q = db_.prepare("INSERT INTO users (id, email, password_hash, seller_id, kind, phone, "
                       "active, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
  q.bindAll(u.id, u.email, u.passwordHash, u.sellerId, u.kind, u.phone, u.active ? 1 : 0,
            createdAt);
  q.run();
}

void Accounts::setPassword(const std::string& userId, const std::string& hash) {
  auto q = db_.prepare("UPDATE users SET password_hash = ? WHERE id = ?");
  q.bindAll(hash, userId);
  q.run();
}

void Accounts::setActive(const std::string& userId, bool active) {
  auto q = db_.prepare("UPDATE users SET active = ? WHERE id = ?");
  q.bindAll(active ? 1 : 0, userId);
  q.run();
}

void Accounts::saveChallenge(const Challenge& c) {
  auto q = db_.prepare(
      "INSERT INTO challenges (id, user_id, expires_ms, channel, code_hash, code_expires_ms, "
      "sent_ms, attempts, used) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT (id) DO UPDATE SET "
      "channel = excluded.channel, code_hash = excluded.code_hash, "
      "code_expires_ms = excluded.code_expires_ms, sent_ms = excluded.sent_ms, "
      "attempts = excluded.attempts, used = excluded.used");
  q.bindAll(c.id, c.userId, c.expiresMs, c.channel, c.codeHash, c.codeExpiresMs, c.sentMs,
            c.attempts, c.used ? 1 : 0);
  q.run();
}

std::optional<Accounts::Challenge> Accounts::challenge(const std::string& id) {
  auto q = db_.prepare("SELECT id, user_id, expires_ms, channel, code_hash, code_expires_ms, "
                       "sent_ms, attempts, used FROM challenges WHERE id = ?");
  q.bind(1, id);
  if (!q.step()) return std::nullopt;
  return Challenge{q.text(0),        q.text(1),    q.integer(2), q.text(3),
                   q.text(4),        q.integer(5), q.integer(6), static_cast<int>(q.integer(7)),
                   q.integer(8) != 0};
}

void Accounts::saveEmailCode(const EmailCode& c) {
  auto q = db_.prepare(
      "INSERT INTO email_codes (email, purpose, code_hash, expires_ms, sent_ms, attempts) VALUES "
      "(?, ?, ?, ?, ?, ?) ON CONFLICT (email, purpose) DO UPDATE SET code_hash = "
      "excluded.code_hash, expires_ms = excluded.expires_ms, sent_ms = excluded.sent_ms, "
      "attempts = excluded.attempts");
  q.bindAll(c.email, c.purpose, c.codeHash, c.expiresMs, c.sentMs, c.attempts);
  q.run();
}

std::optional<Accounts::EmailCode> Accounts::emailCode(const std::string& email,
                                                       const std::string& purpose) {
  auto q = db_.prepare("SELECT email, purpose, code_hash, expires_ms, sent_ms, attempts FROM "
                       "email_codes WHERE email = ? AND purpose = ?");
  q.bindAll(email, purpose);
  if (!q.step()) return std::nullopt;
  return EmailCode{q.text(0),    q.text(1),    q.text(2),
                   q.integer(3), q.integer(4), static_cast<int>(q.integer(5))};
}

void Accounts::removeEmailCode(const std::string& email, const std::string& purpose) {
  auto q = db_.prepare("DELETE FROM email_codes WHERE email = ? AND purpose = ?");
  q.bindAll(email, purpose);
  q.run();
}

void Accounts::markVerified(const std::string& email, std::int64_t atMs) {
  auto q = db_.prepare("INSERT INTO verified_emails (email, at_ms) VALUES (?, ?) ON CONFLICT "
                       "(email) DO UPDATE SET at_ms = excluded.at_ms");
  q.bindAll(email, atMs);
  q.run();
}

std::optional<std::int64_t> Accounts::verifiedAt(const std::string& email) {
  auto q = db_.prepare("SELECT at_ms FROM verified_emails WHERE email = ?");
  q.bind(1, email);
  if (!q.step()) return std::nullopt;
  return q.integer(0);
}

void Accounts::saveInvitation(const Invitation& i) {
  auto q = db_.prepare(
      "INSERT INTO invitations (id, seller_id, email, role, permissions, token_hash, status, "
      "expires_ms, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT (id) DO UPDATE SET "
      "role = excluded.role, permissions = excluded.permissions, token_hash = "
      "excluded.token_hash, status = excluded.status, expires_ms = excluded.expires_ms");
  q.bindAll(i.id, i.sellerId, i.email, i.role, i.permissions.dump(), i.tokenHash, i.status,
            i.expiresMs, i.createdAt);
  q.run();
}

std::optional<Accounts::Invitation> Accounts::invitationByTokenHash(const std::string& hash) {
  auto q = db_.prepare((std::string(kInvitationColumns) + "WHERE token_hash = ?").c_str());
  q.bind(1, hash);
  if (!q.step()) return std::nullopt;
  return readInvitation(q);
}

std::optional<Accounts::Invitation> Accounts::invitation(const std::string& sellerId,
                                                         const std::string& id) {
  auto q =
      db_.prepare((std::string(kInvitationColumns) + "WHERE seller_id = ? AND id = ?").c_str());
  q.bindAll(sellerId, id);
  if (!q.step()) return std::nullopt;
  return readInvitation(q);
}

std::vector<Accounts::Invitation> Accounts::pendingInvitations(const std::string& sellerId) {
  auto q = db_.prepare((std::string(kInvitationColumns) +
                        "WHERE seller_id = ? AND status = 'pending' ORDER BY created_at")
                           .c_str());
  q.bind(1, sellerId);
  std::vector<Invitation> out;
  while (q.step())
    out.push_back(readInvitation(q));
  return out;
}

} // namespace vx::sandbox
