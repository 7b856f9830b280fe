#include "ui/screens/root/placeholder_screens.h"

#include "ui/core/session/auth_store.h"
#include "ui/runtime/app.h"
#include "ui/screens/shell/sign_out.h"

namespace vx::screens {

using namespace html;

Node PurchaseOrderPlaceholderScreen::render() {
  return div(
      cls("not-found column center gap-md"), h1(cls("text-3xl extrabold"), "Purchase Order"),
      p(cls("muted"), "Shared purchase orders are not available in this version of Vendrix yet."));
}

Node SignedInPlaceholderScreen::render() {
  const auto& s = session::useAuthStore().state();
  // Type is checked before reading because get throws on a JSON value that is not a string;
  // without a usable name the heading is empty.
  std::string store =
      s.seller.is_object() && s.seller.contains("store_name") && s.seller["store_name"].is_string()
          ? s.seller["store_name"].get<std::string>()
          : std::string();
  // Staff are shown by their own email; when that is missing, the seller's is used, and "(staff)"
  // is still added.
  std::string who =
      s.isStaff && s.staff.is_object() && s.staff.contains("email") && s.staff["email"].is_string()
          ? s.staff["email"].get<std::string>()
      : s.seller.is_object() && s.seller.contains("email") && s.seller["email"].is_string()
          ? s.seller["email"].get<std::string>()
          : std::string();
  return div(cls("not-found column center gap-md"), h1(cls("text-3xl extrabold"), store),
             p(cls("muted"), "Signed in as " + who + (s.isStaff ? " (staff)" : "")),
             p(cls("muted"), "The rest of the app is not part of this build yet."),
             button(cls("btn btn-secondary"), "Log out",
                    onClick([this] { spawn(session::confirmAndLogout()); })));
}

} // namespace vx::screens
