/*
 * Turns the state of the local database and the sign-in store into a stack of notices.
 * startupNotices reads both on each call and leaves the database wording to the helpers above it,
 * so nothing is cached here. The conditions are tested independently, which lets several notices
 * stand together. The only thing written back is the caller's flag, set when the recovery notice
 * is dismissed.
 */
#include "ui/screens/root/startup_notices.h"

#include "ui/core/session/auth_store.h"
#include "ui/core/storage/database.h"
#include "ui/runtime/context.h"

#include <fmt/format.h>

namespace vx::screens {

using namespace html;

namespace {

// The singular is used for exactly 1, so 0 takes the plural. The words may be a whole phrase,
// which lets a verb agree as well ("is lost", "are lost").
std::string counted(std::size_t n, const char* one, const char* many) {
  return fmt::format("{} {}", n, n == 1 ? one : many);
}

// Only an ASCII lower-case first letter changes, by the 32 that separates the two cases. Empty
// text, digits and the bytes of accented letters pass through as they are.
std::string capitalised(std::string text) {
  if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') text[0] = static_cast<char>(text[0] - 32);
  return text;
}

Node storageFailure(const storage::Database& db) {
  return div(cls("startup-notice startup-notice-error"), role("alert"), testId("storage-failure"),
             strong("Vendrix cannot save anything on this computer"),
             p(capitalised(db.openFailure()) +
               ". Sales and changes made now are not kept. Free some disk space, then restart "
               "Vendrix."));
}

std::string recoveredText(const storage::Database::Recovery& r) {
  const std::size_t queued = r.queuedSales + r.queuedChanges;
  std::string what;
  if (r.queuedSales > 0) what = counted(r.queuedSales, "unsent sale", "unsent sales");
  if (r.queuedChanges > 0) {
    if (!what.empty()) what += " and ";
    // "Other" only makes sense after sales have been named: 2 sales and 1 change read "2 unsent
    // sales and 1 other change", while 1 change alone reads "1 unsent change".
    what += counted(r.queuedChanges, r.queuedSales ? "other change" : "unsent change",
                    r.queuedSales ? "other changes" : "unsent changes");
  }
  if (queued == 0) return "No unsent sales were found in it.";
  if (!r.restored) return "It still holds " + what + ", but they could not be queued again.";
  return "Recovered and queued again: " + what + ". They are sent as soon as Vendrix is online.";
}

// The button's handler keeps a reference to the flag, so the flag must outlive the node returned
// here.
Node recovered(const storage::Database::Recovery& r, bool& dismissed) {
  std::string lost;
  if (r.unreadable > 0)
    lost = counted(r.unreadable, "queued sale or change could not be read and is lost.",
                   "queued sales or changes could not be read and are lost.");
  return div(cls("startup-notice startup-notice-warning"), role("alert"),
             testId("storage-recovered"), strong("Vendrix's data on this computer was damaged"),
             p(recoveredText(r)), when(!lost.empty(), p(lost)),
             p("Products, customers and orders are loaded again from your account. The damaged "
               "file was kept as " +
               r.keptAs.filename().string() + "."),
             button(cls("btn btn-sm"), "OK", onClick([&dismissed] { dismissed = true; })));
}

} // namespace

Node startupNotices(bool& recoveryDismissed) {
  std::vector<Node> notices;
  auto& context = ui::Context::current();
  // The context may hold no database; only the keyring notice can appear then.
  if (context.has<storage::Database>()) {
    const auto& db = context.get<storage::Database>();
    if (!db.available()) notices.push_back(storageFailure(db));
    if (db.recovery() && !recoveryDismissed)
      notices.push_back(recovered(*db.recovery(), recoveryDismissed));
  }
  if (session::useAuthStore().state().awaitingKeyring)
    notices.push_back(div(cls("startup-notice"), role("status"), testId("keyring-wait"),
                          "Waiting for the keyring to unlock — sales are kept on this device until "
                          "then"));
  if (notices.empty()) return nothing();
  return div(cls("startup-notices"), std::move(notices));
}

} // namespace vx::screens
