/*
 * Stands in for the desktop tray: it accepts a tray item's registration, then calls that item back
 * over the bus. The watcher callbacks store the item's bus name through registered, and the click,
 * property and menu methods read it through item to address their calls. Until an item has
 * registered, those methods return false or nullopt without touching the bus. The name is shared
 * between the callbacks and the test, so a mutex guards it.
 */
#include "testing/desktop/fake_tray_host.h"

#include <gio/gio.h>

namespace vx::testing::desktop {

namespace {

constexpr const char* kWatcherXml = R"xml(<node>
  <interface name="org.kde.StatusNotifierWatcher">
    <method name="RegisterStatusNotifierItem"><arg name="service" type="s" direction="in"/></method>
    <method name="RegisterStatusNotifierHost"><arg name="service" type="s" direction="in"/></method>
    <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
    <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
    <property name="ProtocolVersion" type="i" access="read"/>
    <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
    <signal name="StatusNotifierHostRegistered"/>
  </interface>
</node>)xml";

void watcherMethod(GDBusConnection*, const gchar* sender, const gchar*, const gchar*,
                   const gchar* method, GVariant* parameters, GDBusMethodInvocation* invocation,
                   gpointer self) {
  if (g_strcmp0(method, "RegisterStatusNotifierItem") == 0) {
    const gchar* service = nullptr;
    g_variant_get(parameters, "(&s)", &service);
    // An item may give its object path instead of a bus name: then the sender is the name.
    std::string name = service && service[0] == '/' ? sender : (service ? service : "");
    static_cast<FakeTrayHost*>(self)->registered(name);
  }
  // Both register methods return nothing, so they share this empty reply; a host registration is
  // acknowledged but not recorded.
  g_dbus_method_invocation_return_value(invocation, nullptr);
}

GVariant* watcherProperty(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                          const gchar* name, GError**, gpointer self) {
  // True tells an item that asks first that a tray is there to display it.
  if (g_strcmp0(name, "IsStatusNotifierHostRegistered") == 0) return g_variant_new_boolean(TRUE);
  if (g_strcmp0(name, "ProtocolVersion") == 0) return g_variant_new_int32(0);
  if (g_strcmp0(name, "RegisteredStatusNotifierItems") == 0) {
    GVariantBuilder items;
    g_variant_builder_init(&items, G_VARIANT_TYPE("as"));
    // The list holds one name, or none before the first registration.
    if (auto item = static_cast<FakeTrayHost*>(self)->item())
      g_variant_builder_add(&items, "s", item->c_str());
    return g_variant_builder_end(&items);
  }
  return nullptr;
}

const GDBusInterfaceVTable kWatcherVTable = {watcherMethod, watcherProperty, nullptr, {nullptr}};

// Blocks for at most 10 seconds. Returns null on an error or timeout, with the error's details
// dropped; otherwise the caller owns the reply and must unref it. A freshly built parameters value
// is floating, and the call consumes it.
GVariant* callSync(GDBusConnection* bus, const std::string& dest, const char* path,
                   const char* interface, const char* method, GVariant* parameters) {
  GError* error = nullptr;
  GVariant* reply =
      g_dbus_connection_call_sync(bus, dest.c_str(), path, interface, method, parameters, nullptr,
                                  G_DBUS_CALL_FLAGS_NONE, 10000, nullptr, &error);
  g_clear_error(&error);
  return reply;
}

// Types other than string, boolean and int32 become JSON null, so a property of another type keeps
// its key but loses its value.
nlohmann::json jsonOf(GVariant* value) {
  if (g_variant_is_of_type(value, G_VARIANT_TYPE_STRING))
    return g_variant_get_string(value, nullptr);
  if (g_variant_is_of_type(value, G_VARIANT_TYPE_BOOLEAN))
    return bool(g_variant_get_boolean(value));
  if (g_variant_is_of_type(value, G_VARIANT_TYPE_INT32)) return g_variant_get_int32(value);
  return nullptr;
}

} // namespace

FakeTrayHost::FakeTrayHost()
    : service_(std::make_unique<SessionBusService>(
          "org.kde.StatusNotifierWatcher",
          SessionBusService::Object{kWatcherXml, "/StatusNotifierWatcher", &kWatcherVTable,
                                    this})) {
}

FakeTrayHost::~FakeTrayHost() = default;

// A later registration replaces the earlier one, so calls go to the newest item.
void FakeTrayHost::registered(std::string service) {
  std::lock_guard lock(mutex_);
  item_ = std::move(service);
}

std::optional<std::string> FakeTrayHost::item() const {
  std::lock_guard lock(mutex_);
  return item_;
}

bool FakeTrayHost::activate() {
  // item returns a copy and releases the mutex, so a registration can still be handled while the
  // call below waits.
  auto name = item();
  if (!name) return false;
  GVariant* reply =
      callSync(service_->bus(), *name, "/StatusNotifierItem", "org.kde.StatusNotifierItem",
               "Activate", g_variant_new("(ii)", 10, 10));
  if (reply) g_variant_unref(reply);
  return reply != nullptr;
}

// True means that the item answered the call, not that a menu appeared.
bool FakeTrayHost::contextMenu() {
  auto name = item();
  if (!name) return false;
  GVariant* reply =
      callSync(service_->bus(), *name, "/StatusNotifierItem", "org.kde.StatusNotifierItem",
               "ContextMenu", g_variant_new("(ii)", 10, 10));
  if (reply) g_variant_unref(reply);
  return reply != nullptr;
}

std::optional<nlohmann::json> FakeTrayHost::itemProperties() {
  auto name = item();
  if (!name) return std::nullopt;
  GVariant* reply =
      callSync(service_->bus(), *name, "/StatusNotifierItem", "org.freedesktop.DBus.Properties",
               "GetAll", g_variant_new("(s)", "org.kde.StatusNotifierItem"));
  if (!reply) return std::nullopt;
  nlohmann::json out = nlohmann::json::object();
  GVariant* all = g_variant_get_child_value(reply, 0);
  GVariantIter iter;
  g_variant_iter_init(&iter, all);
  const gchar* key = nullptr;
  GVariant* value = nullptr;
  // The loop frees value on each round, so nothing here unrefs it; leaving the loop early would
  // leak it.
  while (g_variant_iter_loop(&iter, "{&sv}", &key, &value)) {
    if (g_strcmp0(key, "ToolTip") == 0) {
      // A ToolTip is a tuple of icon name, icon pixmaps, title and text, so index 2 is the title.
      GVariant* title = g_variant_get_child_value(value, 2);
      out["tooltip"] = g_variant_get_string(title, nullptr);
      g_variant_unref(title);
    } else if (g_strcmp0(key, "IconPixmap") == 0) {
      // IconPixmap is an array with one element per image, so this is the number of images
      // offered.
      out["icons"] = static_cast<int>(g_variant_n_children(value));
    } else {
      out[key] = jsonOf(value);
    }
  }
  g_variant_unref(all);
  g_variant_unref(reply);
  return out;
}

std::optional<nlohmann::json> FakeTrayHost::menu() {
  auto name = item();
  if (!name) return std::nullopt;
  const gchar* noProperties[] = {nullptr};
  // Parent 0 is the menu's root, depth -1 asks for all levels, and an empty name list asks for all
  // properties.
  GVariant* reply = callSync(service_->bus(), *name, "/MenuBar", "com.canonical.dbusmenu",
                             "GetLayout", g_variant_new("(ii^as)", 0, -1, noProperties));
  if (!reply) return std::nullopt;
  // (u(ia{sv}av)): a revision and the root, whose children are the entries.
  GVariant* root = g_variant_get_child_value(reply, 1);
  GVariant* children = g_variant_get_child_value(root, 2);
  nlohmann::json entries = nlohmann::json::array();
  for (gsize i = 0; i < g_variant_n_children(children); ++i) {
    // Children arrive as an array of variants, so each must be unboxed before its id and
    // properties can be read. Each step returns a new reference, released at the end of the round.
    GVariant* boxed = g_variant_get_child_value(children, i);
    GVariant* child = g_variant_get_variant(boxed);
    gint32 id = 0;
    GVariant* properties = nullptr;
    g_variant_get_child(child, 0, "i", &id);
    properties = g_variant_get_child_value(child, 1);
    // A menu may leave out properties that have their default value, so the entry starts with
    // defaults and the loop overwrites what was sent. A plain entry sending only a label stays
    // standard and enabled, with toggle state 0.
    nlohmann::json entry = {{"id", id},         {"label", ""},      {"type", "standard"},
                            {"toggleType", ""}, {"toggleState", 0}, {"enabled", true}};
    GVariantIter iter;
    g_variant_iter_init(&iter, properties);
    const gchar* key = nullptr;
    GVariant* value = nullptr;
    while (g_variant_iter_loop(&iter, "{&sv}", &key, &value)) {
      std::string k = key;
      if (k == "label" || k == "type") entry[k] = jsonOf(value);
      if (k == "toggle-type") entry["toggleType"] = jsonOf(value);
      if (k == "toggle-state") entry["toggleState"] = jsonOf(value);
      if (k == "enabled") entry["enabled"] = jsonOf(value);
    }
    entries.push_back(entry);
    g_variant_unref(properties);
    g_variant_unref(child);
    g_variant_unref(boxed);
  }
  g_variant_unref(children);
  g_variant_unref(root);
  g_variant_unref(reply);
  return entries;
}

// Takes an id from the entries menu returns. The event carries a dummy 0 as data and 0 as
// timestamp, and true means the item replied, not that the entry's action has finished.
bool FakeTrayHost::clickMenuEntry(int id) {
  auto name = item();
  if (!name) return false;
  GVariant* reply = callSync(service_->bus(), *name, "/MenuBar", "com.canonical.dbusmenu", "Event",
                             g_variant_new("(isvu)", id, "clicked", g_variant_new_int32(0), 0u));
  if (reply) g_variant_unref(reply);
  return reply != nullptr;
}

} // namespace vx::testing::desktop
