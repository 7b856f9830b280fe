/*
 * Shows a tray icon by exporting a StatusNotifierItem object on the session bus, with its menu
 * exported through dbusmenu and repeated as a GTK menu. Creation builds the images and both menus
 * first, then claims a bus name and watches for the tray's watcher; the item registers once both
 * are there, whichever comes first. One State object is handed to the GLib callbacks as a bare
 * pointer, so it must keep its address and undo the hookups when it goes. Clicks and menu choices
 * come back through the callbacks given at creation. A missing bus or tray is not a creation
 * error: the item then exists but reports itself unavailable.
 */
#include "host/platform/gtk/status_notifier_item.h"

#include "host/platform/gtk/gobject_ptr.h"
#include "ui/runtime/log.h"

#include <gtk/gtk.h>
#include <libdbusmenu-glib/client.h>
#include <libdbusmenu-glib/menuitem.h>
#include <libdbusmenu-glib/server.h>
#include <map>
#include <unistd.h>

namespace vx::platform::gtk {

namespace {

// Registration passes just a bus name, so the tray looks for the item at this conventional path.
constexpr const char* kItemPath = "/StatusNotifierItem";
// Used twice, for the menu server and for the item's Menu property; the two must agree or the tray
// finds no menu.
constexpr const char* kMenuPath = "/MenuBar";
constexpr const char* kWatcherName = "org.kde.StatusNotifierWatcher";
constexpr const char* kWatcherPath = "/StatusNotifierWatcher";
// The same text as the bus name, but a different thing: this one goes where an interface is asked
// for.
constexpr const char* kWatcherInterface = "org.kde.StatusNotifierWatcher";

// GDBus uses this description to check incoming calls and property reads before they reach the
// handlers. A property added here needs a branch in itemProperty, with a value of the declared
// type.
constexpr const char* kIntrospection = R"xml(<node>
  <interface name="org.kde.StatusNotifierItem">
    <property name="Category" type="s" access="read"/>
    <property name="Id" type="s" access="read"/>
    <property name="Title" type="s" access="read"/>
    <property name="Status" type="s" access="read"/>
    <property name="WindowId" type="i" access="read"/>
    <property name="IconName" type="s" access="read"/>
    <property name="IconPixmap" type="a(iiay)" access="read"/>
    <property name="OverlayIconName" type="s" access="read"/>
    <property name="OverlayIconPixmap" type="a(iiay)" access="read"/>
    <property name="AttentionIconName" type="s" access="read"/>
    <property name="AttentionIconPixmap" type="a(iiay)" access="read"/>
    <property name="AttentionMovieName" type="s" access="read"/>
    <property name="ToolTip" type="(sa(iiay)ss)" access="read"/>
    <property name="ItemIsMenu" type="b" access="read"/>
    <property name="Menu" type="o" access="read"/>
    <method name="ContextMenu"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="Activate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="SecondaryActivate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="Scroll"><arg name="delta" type="i" direction="in"/><arg name="orientation" type="s" direction="in"/></method>
    <signal name="NewTitle"/>
    <signal name="NewIcon"/>
    <signal name="NewAttentionIcon"/>
    <signal name="NewOverlayIcon"/>
    <signal name="NewToolTip"/>
    <signal name="NewStatus"><arg name="status" type="s"/></signal>
  </interface>
</node>)xml";

// a(iiay): each image as width, height and ARGB32 pixels in network byte order.
GVariant* pixmapsOf(const std::vector<GObjectPtr<GdkPixbuf>>& icons) {
  // The finished array is returned floating, and the caller sinks it.
  GVariantBuilder images;
  g_variant_builder_init(&images, G_VARIANT_TYPE("a(iiay)"));
  for (GdkPixbuf* icon : icons) {
    // Both branches give a reference that rgba owns: an extra one on an icon that already has
    // alpha, or a new pixbuf with opaque alpha. FALSE means no colour is turned transparent.
    GObjectPtr<GdkPixbuf> rgba(gdk_pixbuf_get_has_alpha(icon)
                                   ? GDK_PIXBUF(g_object_ref(icon))
                                   : gdk_pixbuf_add_alpha(icon, FALSE, 0, 0, 0));
    const int width = gdk_pixbuf_get_width(rgba);
    const int height = gdk_pixbuf_get_height(rgba);
    // A row may be longer in memory than its pixels, so rows are found by the stride and not by
    // width times four.
    const int stride = gdk_pixbuf_get_rowstride(rgba);
    const guchar* pixels = gdk_pixbuf_read_pixels(rgba);
    std::vector<guchar> argb;
    // The cast comes first so that the product is computed as size_t, not int.
    argb.reserve(static_cast<std::size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y) {
      const guchar* row = pixels + static_cast<std::ptrdiff_t>(y) * stride;
      for (int x = 0; x < width; ++x) {
        const guchar* p = row + x * 4;
        // Moves alpha from the last byte to the first: a pixel stored as 10, 20, 30, 255 goes out
        // as 255, 10, 20, 30. Written byte by byte, the order does not depend on the machine.
        argb.insert(argb.end(), {p[3], p[0], p[1], p[2]});
      }
    }
    // The variant copies the bytes, so argb can go at the end of each round.
    GVariant* bytes =
        g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, argb.data(), argb.size(), sizeof(guchar));
    // The @ puts the finished byte array in as it is and takes over its floating reference.
    g_variant_builder_add(&images, "(ii@ay)", width, height, bytes);
  }
  return g_variant_builder_end(&images);
}

} // namespace

// What the bus, menu and GTK callbacks work on. They keep its address, so it lives on the heap and
// must not be copied or moved.
struct StatusNotifierItem::State {
  TrayConfig config;
  Callbacks callbacks;
  GVariant* pixmaps = nullptr; // floating reference sunk at creation
  std::string busName;

  GObjectPtr<GDBusConnection> bus;
  GDBusNodeInfo* introspection = nullptr;
  // Zero in this and the following ids means that the step was not reached, so the destructor has
  // nothing to undo for it.
  guint registration = 0;
  guint nameOwner = 0;
  guint watcherWatch = 0;
  guint hostSignals[2] = {0, 0};
  // Registration needs this flag and the next one. Whether the icon can be seen depends on
  // watcherPresent and hostRegistered together.
  bool nameAcquired = false;
  bool watcherPresent = false;
  bool hostRegistered = false;

  GObjectPtr<DbusmenuServer> menuServer;
  GObjectPtr<DbusmenuMenuitem> menuRoot;
  // The pointers are borrowed; the root keeps the items alive. The transparent comparison lets
  // setChecked look up a string_view without building a string.
  std::map<std::string, DbusmenuMenuitem*, std::less<>> menuItems;

  // The same menu as a GTK menu, for a host that asks the item to show it.
  GtkWidget* popup = nullptr;
  std::map<std::string, GtkWidget*, std::less<>> popupItems;
  // Set while the program itself changes a check mark, so that popupItemActivated can tell this
  // from a choice by the person.
  bool settingPopupState = false;

  // Shared by the asynchronous bus calls, so one cancel reaches whatever is pending.
  GObjectPtr<GCancellable> cancellable{g_cancellable_new()};

  ~State() {
    // Has to come first. A pending call still finishes later, but with a cancelled error, and on
    // that path its callback does not touch this object.
    g_cancellable_cancel(cancellable);
    cancellable.reset();
    if (bus) {
      for (guint id : hostSignals)
        if (id) g_dbus_connection_signal_unsubscribe(bus, id);
      if (registration) g_dbus_connection_unregister_object(bus, registration);
    }
    if (watcherWatch) g_bus_unwatch_name(watcherWatch);
    if (nameOwner) g_bus_unown_name(nameOwner);
    if (introspection) g_dbus_node_info_unref(introspection);
    // In this order: the connection, then the menu its server exported.
    bus.reset();
    menuServer.reset();
    menuRoot.reset();
    if (popup) {
      // Destroying takes the menu apart, and the unref drops the reference sunk in buildMenus.
      gtk_widget_destroy(popup);
      g_object_unref(popup);
    }
    if (pixmaps) g_variant_unref(pixmaps);
  }

  // The bus methods report a finished activation, not separate press and release, so one Released
  // click stands for the whole of it.
  void emitIconEvent(TrayIconEvent::Button button) {
    TrayIconEvent e;
    e.type = TrayIconEvent::Type::Click;
    e.button = button;
    e.state = TrayIconEvent::State::Released;
    if (callbacks.iconEvent) callbacks.iconEvent(e);
  }

  void showPopup() {
    if (!popup) return;
    gtk_menu_popup_at_pointer(GTK_MENU(popup), nullptr);
  }

  // Called both when the name is acquired and when the watcher appears. The first of the two calls
  // stops at the guard and the second goes through. A watcher that restarts brings it here again,
  // so the icon returns.
  void registerWithWatcher() {
    if (!bus || !nameAcquired || !watcherPresent) return;
    g_dbus_connection_call(
        bus, kWatcherName, kWatcherPath, kWatcherInterface, "RegisterStatusNotifierItem",
        g_variant_new("(s)", busName.c_str()), nullptr, G_DBUS_CALL_FLAGS_NONE, -1, cancellable,
        [](GObject* source, GAsyncResult* result, gpointer self) {
          GError* error = nullptr;
          GVariant* reply =
              g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
          if (!reply) {
            // Cancelled means that the State is going or gone: nothing to report, and self must
            // not be used.
            if (!g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED))
              logWarn("the tray did not take the icon: {}", error->message);
            g_error_free(error);
            return;
          }
          g_variant_unref(reply);
          // Asked after the watcher has accepted the item, because acceptance alone does not say
          // that a host is there to draw it.
          static_cast<State*>(self)->queryHost();
        },
        this);
  }

  // Reads the watcher's property afresh and stores the answer in hostRegistered. The expected
  // reply type makes GDBus turn another shape into an error, so the unpacking below can rely on
  // it.
  void queryHost() {
    g_dbus_connection_call(
        bus, kWatcherName, kWatcherPath, "org.freedesktop.DBus.Properties", "Get",
        g_variant_new("(ss)", kWatcherInterface, "IsStatusNotifierHostRegistered"),
        G_VARIANT_TYPE("(v)"), G_DBUS_CALL_FLAGS_NONE, -1, cancellable,
        [](GObject* source, GAsyncResult* result, gpointer self) {
          GError* error = nullptr;
          GVariant* reply =
              g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
          if (!reply) {
            bool cancelled = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
            g_error_free(error);
            // A failed query counts as no host, but the field is written only while the State
            // still exists.
            if (!cancelled) static_cast<State*>(self)->hostRegistered = false;
            return;
          }
          GVariant* value = nullptr;
          g_variant_get(reply, "(v)", &value);
          auto* state = static_cast<State*>(self);
          // The variant can hold any type, so it is tested before it is read; something other than
          // a boolean counts as no host.
          state->hostRegistered =
              g_variant_is_of_type(value, G_VARIANT_TYPE_BOOLEAN) && g_variant_get_boolean(value);
          g_variant_unref(value);
          g_variant_unref(reply);
        },
        this);
  }
};

namespace {

using State = StatusNotifierItem::State;

// Answers a property read from the State. GDBus takes over the returned reference, floating or
// not.
GVariant* itemProperty(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                       const gchar* name, GError**, gpointer self) {
  auto* state = static_cast<State*>(self);
  std::string_view p = name;
  if (p == "Category") return g_variant_new_string("ApplicationStatus");
  if (p == "Id") return g_variant_new_string(state->config.id.c_str());
  if (p == "Title") return g_variant_new_string(g_get_application_name());
  if (p == "Status") return g_variant_new_string("Active");
  if (p == "WindowId") return g_variant_new_int32(0);
  // The stored images are already sunk, so each read needs an extra reference to give away;
  // without it the first read would use up ours.
  if (p == "IconPixmap") return g_variant_ref(state->pixmaps);
  // An empty array has no element to take its type from, so the type is given.
  if (p == "OverlayIconPixmap" || p == "AttentionIconPixmap")
    return g_variant_new_array(G_VARIANT_TYPE("(iiay)"), nullptr, 0);
  if (p == "IconName" || p == "OverlayIconName" || p == "AttentionIconName" ||
      p == "AttentionMovieName")
    return g_variant_new_string("");
  if (p == "ToolTip") {
    // The fields are icon name, images, title and text; the configured tooltip goes in as the
    // title. The @ shares the stored images and adds a reference for the new tuple.
    return g_variant_new("(s@a(iiay)ss)", "", state->pixmaps, state->config.tooltip.c_str(), "");
  }
  // Tells the tray to open the menu on a primary click instead of calling Activate.
  if (p == "ItemIsMenu") return g_variant_new_boolean(state->config.menuOnLeftClick);
  if (p == "Menu") return g_variant_new_object_path(kMenuPath);
  return nullptr;
}

void itemMethod(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                GVariant*, GDBusMethodInvocation* invocation, gpointer self) {
  auto* state = static_cast<State*>(self);
  std::string_view m = method;
  // The reply goes out first and empty, since the declared methods return nothing. The tray is not
  // kept waiting while a callback runs, and the invocation may not be used after this.
  g_dbus_method_invocation_return_value(invocation, nullptr);
  // Activate is the primary click, ContextMenu the menu gesture, SecondaryActivate the middle
  // button; scrolling means nothing here.
  if (m == "Activate") {
    state->emitIconEvent(TrayIconEvent::Button::Primary);
  } else if (m == "ContextMenu") {
    // The owner hears of the click before the GTK menu is opened.
    state->emitIconEvent(TrayIconEvent::Button::Secondary);
    state->showPopup();
  } else if (m == "SecondaryActivate") {
    state->emitIconEvent(TrayIconEvent::Button::Middle);
  }
}

// There is no setter, as the properties are declared read-only.
const GDBusInterfaceVTable kItemVTable = {itemMethod, itemProperty, nullptr, {nullptr}};

// Runs when the tray shows the exported menu and an entry is chosen there. The id was attached to
// the item in buildMenus.
void menuItemActivated(DbusmenuMenuitem* item, guint, gpointer self) {
  auto* state = static_cast<State*>(self);
  const char* id = static_cast<const char*>(g_object_get_data(G_OBJECT(item), "vx-id"));
  if (id && state->callbacks.menuActivated) state->callbacks.menuActivated(id);
}

// The GTK counterpart of menuItemActivated: a choice in either menu reaches the same callback with
// the same id.
void popupItemActivated(GtkMenuItem* item, gpointer self) {
  auto* state = static_cast<State*>(self);
  if (state->settingPopupState) return;
  const char* id = static_cast<const char*>(g_object_get_data(G_OBJECT(item), "vx-id"));
  if (id && state->callbacks.menuActivated) state->callbacks.menuActivated(id);
}

// Builds both menus side by side from one list, so their entries and order match. On failure it
// sets the error and returns false, and the State's destructor releases what was already made.
bool buildMenus(State& s, std::string& error) {
  s.menuRoot.reset(dbusmenu_menuitem_new());
  s.popup = gtk_menu_new();
  // A new menu's reference is floating; sinking it makes it ours, for the destructor to drop.
  g_object_ref_sink(s.popup);
  for (const auto& entry : s.config.menu) {
    GObjectPtr<DbusmenuMenuitem> item(dbusmenu_menuitem_new()); // the root takes its own
    GtkWidget* popupItem = nullptr;
    if (!item) {
      error = "could not create the tray menu item " + entry.id;
      return false;
    }
    if (entry.kind == TrayMenuEntry::Kind::Separator) {
      dbusmenu_menuitem_property_set(item, DBUSMENU_MENUITEM_PROP_TYPE,
                                     DBUSMENU_CLIENT_TYPES_SEPARATOR);
      popupItem = gtk_separator_menu_item_new();
    } else {
      // The id is how choices are reported and how setChecked finds an item, so a second entry
      // with an id already used, say two called "quit", fails the whole menu. Separators skip this
      // test and get no id.
      if (entry.id.empty() || entry.label.empty() || s.menuItems.count(entry.id)) {
        error = "the tray menu has an item without a unique id or a label";
        return false;
      }
      dbusmenu_menuitem_property_set(item, DBUSMENU_MENUITEM_PROP_LABEL, entry.label.c_str());
      dbusmenu_menuitem_property_set_bool(item, DBUSMENU_MENUITEM_PROP_ENABLED, entry.enabled);
      if (entry.kind == TrayMenuEntry::Kind::CheckItem) {
        dbusmenu_menuitem_property_set(item, DBUSMENU_MENUITEM_PROP_TOGGLE_TYPE,
                                       DBUSMENU_MENUITEM_TOGGLE_CHECK);
        dbusmenu_menuitem_property_set_int(item, DBUSMENU_MENUITEM_PROP_TOGGLE_STATE,
                                           entry.checked
                                               ? DBUSMENU_MENUITEM_TOGGLE_STATE_CHECKED
                                               : DBUSMENU_MENUITEM_TOGGLE_STATE_UNCHECKED);
        popupItem = gtk_check_menu_item_new_with_label(entry.label.c_str());
        // Done before the activate signal is connected below, so the initial check mark is not
        // reported as a choice.
        gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(popupItem), entry.checked);
      } else {
        popupItem = gtk_menu_item_new_with_label(entry.label.c_str());
      }
      gtk_widget_set_sensitive(popupItem, entry.enabled);
      // Each item owns its copy of the id, freed along with the item, so the handlers do not
      // depend on the config entry.
      g_object_set_data_full(G_OBJECT(item.get()), "vx-id", g_strdup(entry.id.c_str()), g_free);
      g_object_set_data_full(G_OBJECT(popupItem), "vx-id", g_strdup(entry.id.c_str()), g_free);
      g_signal_connect(item, DBUSMENU_MENUITEM_SIGNAL_ITEM_ACTIVATED, G_CALLBACK(menuItemActivated),
                       &s);
      g_signal_connect(popupItem, "activate", G_CALLBACK(popupItemActivated), &s);
      s.menuItems[entry.id] = item;
      s.popupItems[entry.id] = popupItem;
    }
    // The root adds its own reference, which keeps the borrowed pointer in menuItems valid after
    // item goes out of scope.
    dbusmenu_menuitem_child_append(s.menuRoot, item);
    gtk_menu_shell_append(GTK_MENU_SHELL(s.popup), popupItem);
  }
  // For a GTK menu this shows the entries inside it and does not open the menu.
  gtk_widget_show_all(s.popup);
  s.menuServer.reset(dbusmenu_server_new(kMenuPath));
  if (!s.menuServer) {
    error = "could not create the tray menu";
    return false;
  }
  dbusmenu_server_set_root(s.menuServer, s.menuRoot);
  return true;
}

// Has no result to return: a failure is logged and ends the setup there, and available() then
// stays false.
void exportItem(State& s) {
  GError* err = nullptr;
  // Blocks until the connection is there. GLib shares it within the process, so the destructor
  // drops a reference and does not close it.
  s.bus.reset(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &err));
  if (!s.bus) {
    logWarn("no session bus, so no tray: {}", err ? err->message : "unknown");
    g_clear_error(&err);
    return;
  }
  s.introspection = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
  // The object is registered before the name is claimed, so a tray that learns the name finds the
  // item already in place.
  s.registration = g_dbus_connection_register_object(
      s.bus, kItemPath, s.introspection->interfaces[0], &kItemVTable, &s, nullptr, &err);
  if (!s.registration) {
    logWarn("could not export the tray icon: {}", err ? err->message : "unknown");
    g_clear_error(&err);
    return;
  }
  // Neither callback runs within this call; they come from the main loop, once the State has its
  // final owner.
  s.nameOwner = g_bus_own_name_on_connection(
      s.bus, s.busName.c_str(), G_BUS_NAME_OWNER_FLAGS_NONE,
      [](GDBusConnection*, const gchar*, gpointer self) {
        auto* state = static_cast<State*>(self);
        state->nameAcquired = true;
        state->registerWithWatcher();
      },
      [](GDBusConnection*, const gchar*, gpointer self) {
        static_cast<State*>(self)->nameAcquired = false;
      },
      &s, nullptr);
  // Also reports a watcher that is already running, so it does not matter whether the tray or the
  // application starts first.
  s.watcherWatch = g_bus_watch_name_on_connection(
      s.bus, kWatcherName, G_BUS_NAME_WATCHER_FLAGS_NONE,
      [](GDBusConnection*, const gchar*, const gchar*, gpointer self) {
        auto* state = static_cast<State*>(self);
        state->watcherPresent = true;
        state->registerWithWatcher();
      },
      [](GDBusConnection*, const gchar*, gpointer self) {
        auto* state = static_cast<State*>(self);
        state->watcherPresent = false;
        // What was known about hosts came from the watcher that has left, so it is forgotten until
        // a new one is asked.
        state->hostRegistered = false;
      },
      &s, nullptr);
  // Both signals lead to a new query instead of setting the flag directly. With two hosts, one
  // leaving does not mean that none is left.
  const char* signals[] = {"StatusNotifierHostRegistered", "StatusNotifierHostUnregistered"};
  for (int i = 0; i < 2; ++i) {
    s.hostSignals[i] = g_dbus_connection_signal_subscribe(
        s.bus, nullptr, kWatcherInterface, signals[i], kWatcherPath, nullptr,
        G_DBUS_SIGNAL_FLAGS_NONE,
        [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant*,
           gpointer self) {
          auto* state = static_cast<State*>(self);
          if (state->watcherPresent) state->queryHost();
        },
        &s, nullptr);
  }
}

} // namespace

// Returns null, with the error set, when there is no image or the menu is not valid. Trouble with
// the bus still gives an item, and callers learn of it from available().
std::unique_ptr<StatusNotifierItem>
StatusNotifierItem::create(const TrayConfig& config,
                           const std::vector<GObjectPtr<GdkPixbuf>>& icons, Callbacks callbacks,
                           std::string& error) {
  if (icons.empty()) {
    error = "the tray icon has no image";
    return nullptr;
  }
  auto state = std::make_unique<State>();
  state->config = config;
  state->callbacks = std::move(callbacks);
  // Made before the export, because the property handler hands out this value and does not test it
  // for null.
  state->pixmaps = g_variant_ref_sink(pixmapsOf(icons));
  static int serial = 0;
  // The serial tells apart several items of one process: process 4242 gets a name ending in
  // -4242-1 and then one ending in -4242-2.
  state->busName =
      "org.kde.StatusNotifierItem-" + std::to_string(getpid()) + "-" + std::to_string(++serial);
  if (!buildMenus(*state, error)) return nullptr;
  // Last, once the State is complete, as this opens it to calls from the bus. Moving the pointer
  // below leaves the State where it is, so the addresses given out stay valid.
  exportItem(*state);
  return std::unique_ptr<StatusNotifierItem>(new StatusNotifierItem(std::move(state)));
}

StatusNotifierItem::StatusNotifierItem(std::unique_ptr<State> state) : state_(std::move(state)) {
}

StatusNotifierItem::~StatusNotifierItem() = default;

// Both are needed: a watcher can run with no host to draw icons. The answer changes as trays come
// and go, so it holds only for now.
bool StatusNotifierItem::available() const {
  return state_->watcherPresent && state_->hostRegistered;
}

const std::string& StatusNotifierItem::busName() const {
  return state_->busName;
}

// Keeps the two menus in step. An unknown id changes nothing and gives false; a separator has no
// id and cannot be found.
bool StatusNotifierItem::setChecked(std::string_view itemId, bool checked) {
  auto item = state_->menuItems.find(itemId);
  auto popupItem = state_->popupItems.find(itemId);
  if (item == state_->menuItems.end() || popupItem == state_->popupItems.end()) return false;
  dbusmenu_menuitem_property_set_int(item->second, DBUSMENU_MENUITEM_PROP_TOGGLE_STATE,
                                     checked ? DBUSMENU_MENUITEM_TOGGLE_STATE_CHECKED
                                             : DBUSMENU_MENUITEM_TOGGLE_STATE_UNCHECKED);
  // A plain item is in the map too, and casting it to a check item would be wrong.
  if (GTK_IS_CHECK_MENU_ITEM(popupItem->second)) {
    // Setting the state activates the GTK item; that is not the person choosing it.
    state_->settingPopupState = true;
    // GTK emits activate within this call, and only if the state really changes, so the flag needs
    // to be up just around it.
    gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(popupItem->second), checked);
    state_->settingPopupState = false;
  }
  return true;
}

} // namespace vx::platform::gtk
