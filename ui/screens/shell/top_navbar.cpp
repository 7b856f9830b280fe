/*
 * Draws the top bar and the pieces it shares with the rest of the shell, such as the avatars. The
 * centre holds either the search button or the unsaved-changes bar, depending on the
 * unsaved-changes store. Menu state lives in the ShellFrame, and clicks go through the frame to
 * navigate, open the palette, log out or start a save. Handlers hold the frame by reference, so it
 * must outlive the nodes.
 */
#include "ui/screens/shell/top_navbar.h"

#include "ui/runtime/host_platform.h"
#include "ui/runtime/log.h"
#include "ui/screens/notifications/notification_button.h"
#include "ui/screens/shell/identity.h"
#include "ui/screens/shell/sync_controls.h"
#include "ui/screens/shell/unsaved_changes_store.h"

namespace vx::shell {

using namespace html;

namespace {

// Takes the action by value so that the coroutine owns it while suspended; a reference to the
// click handler's local would dangle as soon as the handler returned.
ui::Task<void> runSave(SaveAction save) {
  try {
    co_await save();
  } catch (const std::exception& e) {
    // The screen that owns the form shows why; the bar only stops spinning.
    logWarn("saving from the unsaved-changes bar failed: {}", e.what());
  }
}

} // namespace

// The image has an empty alt and the initial is aria-hidden because the store name stands next to
// the badge in the menu button, and would otherwise be announced twice.
Node businessBadge() {
  Identity me = currentIdentity();
  if (!me.logoUrl.empty())
    return img(cls("avatar business-logo"), src(me.logoUrl), attr("alt", ""));
  return span(cls("avatar business-logo"), attr("aria-hidden", "true"), me.businessInitial);
}

// Also used by the sidebar's account card; there and in the business panel the person's name is
// printed beside it.
Node personAvatar() {
  Identity me = currentIdentity();
  if (!me.avatarUrl.empty()) return img(cls("avatar"), src(me.avatarUrl), attr("alt", ""));
  return span(cls("avatar"), attr("aria-hidden", "true"), me.personInitial);
}

Node UnsavedChangesBar(ShellFrame& frame) {
  auto& store = useUnsavedChangesStore();
  // A snapshot used for drawing only. The handlers below read the store again, because a save may
  // have started between this draw and the click.
  const bool saving = store.state().isSaving;
  return div(
      cls("unsaved-bar"), role("region"), ariaLabel("Unsaved changes"),
      iconNode("alert-circle-outline", "icon-sm"),
      span(cls("unsaved-bar-text grow"), "Unsaved changes",
           when(frame.leaveRefused, span(cls("unsaved-bar-hint"), role("status"),
                                         " · Save or discard them before leaving this page."))),
      button(cls("btn btn-sm unsaved-discard"), disabled(saving), "Discard", onClick([] {
               auto& s = useUnsavedChangesStore();
               if (s.state().isSaving) return;
               // The callback is fetched at click time and may be empty, in which case Discard
               // does nothing.
               if (auto discard = s.state().onDiscard()) discard();
             })),
      button(cls("btn btn-sm btn-primary unsaved-save"), disabled(saving),
             attr("aria-busy", saving ? "true" : "false"),
             when(saving, span(cls("spinner spinner-white"))), "Save", onClick([&frame] {
               auto& s = useUnsavedChangesStore();
               if (s.state().isSaving) return;
               // Spawned on the frame so that the click returns at once while the save goes on.
               // Moving the action is fine because save is a local that is not used again.
               if (auto save = s.state().onSave()) frame.spawn(runSave(std::move(save)));
             })));
}

Node POSButton(ShellFrame& frame) {
  return button(cls("btn btn-sm pos-button"), ariaLabel("Point of sale"),
                iconNode("calculator-outline", "icon-sm"), "POS",
                onClick([&frame] { frame.navigate("/(app)/pos"); }));
}

Node BusinessMenu(ShellFrame& frame) {
  Identity me = currentIdentity();
  Node menu = div(cls("business-menu"),
                  button(cls("business-menu-button"), attr("aria-haspopup", "menu"),
                         attr("aria-expanded", frame.businessMenuOpen ? "true" : "false"),
                         ariaLabel("Business menu"), businessBadge(),
                         span(cls("business-name truncate"), me.storeName),
                         iconNode("chevron-down-outline", "icon-sm"),
                         onClick([&frame] { frame.businessMenuOpen = !frame.businessMenuOpen; })));
  // The panel and its backdrop exist only while the menu is open; the backdrop takes a click
  // outside the panel and closes it.
  if (frame.businessMenuOpen) {
    menu.append(div(cls("menu-backdrop"), attr("aria-hidden", "true"),
                    onClick([&frame] { frame.businessMenuOpen = false; })));
    menu.append(div(cls("business-panel"), role("menu"),
                    div(cls("row gap-sm business-person"), personAvatar(),
                        div(cls("column"), strong(cls("truncate"), me.personName),
                            span(cls("muted text-xs truncate"), me.email))),
                    hr(cls("divider")),
                    button(cls("menu-item menu-item-danger"), role("menuitem"),
                           iconNode("log-out-outline", "icon-sm"), "Log out",
                           onClick([&frame] { frame.logOut(); }))));
  }
  return menu;
}

// The route match is left unnamed because nothing here depends on the route.
Node TopNavbar(ShellFrame& frame, const ui::RouteMatch&) {
  // Unsaved changes take the place of the search button, so the palette cannot be opened from this
  // bar until they are saved or discarded.
  const bool dirty = useUnsavedChangesStore().state().isDirty();
  Node centre =
      dirty ? UnsavedChangesBar(frame)
            : button(cls("search-trigger"), ariaLabel("Search or jump to…"),
                     iconNode("search-outline", "icon-sm"), span(cls("grow"), "Search or jump to…"),
                     span(cls("kbd"), ui::shortcutText("K")),
                     onClick([&frame] { frame.togglePalette(); }));
  return header(cls("top-navbar"),
                button(cls("top-logo"), ariaLabel("Home"),
                       img(src("/images/wordmark.svg"), attr("alt", "Vendrix")),
                       onClick([&frame] { frame.navigate("/(app)/(tabs)"); })),
                div(cls("top-centre"), std::move(centre)),
                div(cls("top-actions row gap-sm"), offlineToggleSlot(), POSButton(frame),
                    notifications::NotificationButton(), BusinessMenu(frame)));
}

} // namespace vx::shell
