/*
 * Draws the account page from the current identity and one permission, both read again on each
 * render, so the screen holds no state of its own. Its entries are built by one helper that pairs
 * a label with a route and pushes that route when pressed. Logging out takes another path: its
 * work is handed to the application instead of the screen.
 */
#include "ui/screens/shell/account_screen.h"

#include "ui/core/session/auth_store.h"
#include "ui/core/session/permissions.h"
#include "ui/runtime/app.h"
#include "ui/screens/shell/identity.h"
#include "ui/screens/shell/sign_out.h"
#include "ui/screens/shell/top_navbar.h"

namespace vx::shell {

using namespace html;

namespace {

// The subtitle must not be null, because its first character is read; an empty one leaves the
// second line out, as the support rows do. The target is copied into the handler, which then owns
// its text and does not depend on the caller's pointer when the click comes.
Node row(const char* icon, const char* titleText, const char* subtitle, const char* target) {
  return button(
      cls("account-row"), iconNode(icon, "account-row-icon"),
      span(cls("column grow"), span(cls("semibold"), titleText),
           when(subtitle[0] != '\0', span(cls("muted text-xs"), subtitle))),
      iconNode("chevron-forward-outline", "icon-sm subtle"),
      onClick([target = std::string(target)] { ui::App::current().router().push(target); }));
}

} // namespace

Node AccountScreen::render() {
  Identity me = currentIdentity();
  // Only the "Store settings" section depends on this permission. The account and support rows and
  // the log-out button are drawn whatever the answer is.
  const bool canSetUp = session::useAuthStore().hasPermission(session::kManageSettings);
  return div(
      cls("account-screen column gap-lg"),
      div(cls("card row gap-md account-identity"), businessBadge(),
          div(cls("column"), h2(me.storeName), span(cls("muted"), me.email))),
      when(canSetUp,
           section(cls("column gap-xs"), h4(cls("account-section-title"), "Store settings"),
                   div(cls("card card-flat account-rows"),
                       row("storefront-outline", "Store details", "Store name, description, logo",
                           "/(app)/settings/general"),
                       row("color-palette-outline", "Online store", "Customize your storefront",
                           "/(app)/online-store/themes"),
                       row("location-outline", "Locations", "Manage warehouse addresses",
                           "/(app)/settings/locations")))),
      section(cls("column gap-xs"), h4(cls("account-section-title"), "Account"),
              div(cls("card card-flat account-rows"),
                  row("person-outline", "Account", "Personal details, email, password",
                      "/(app)/settings/myaccount"),
                  row("notifications-outline", "Notifications", "Manage notification preferences",
                      "/(app)/settings/notifications"),
                  row("shield-checkmark-outline", "Security", "Password, two-factor authentication",
                      "/(app)/settings/security"))),
      section(
          cls("column gap-xs"), h4(cls("account-section-title"), "Support"),
          div(cls("card card-flat account-rows"),
              row("help-circle-outline", "Help center", "", "/(app)/support/help-center"),
              row("chatbubbles-outline", "Contact support", "", "/(app)/support/contact"),
              row("document-text-outline", "Terms & policies", "", "/(app)/settings/policies"))),
      button(cls("btn btn-secondary btn-block account-logout"),
             iconNode("log-out-outline", "icon-sm"), "Log out",
             // App-wide work: signing out closes this screen before it has finished.
             onClick([] { ui::App::current().spawn(session::confirmAndLogout()); })),
      p(cls("subtle text-xs account-version"), "Vendrix Seller v1.0.0"));
}

} // namespace vx::shell
