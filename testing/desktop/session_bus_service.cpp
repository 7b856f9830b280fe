/*
 * Runs a small GLib main loop on its own thread to answer D-Bus calls for one object. The
 * constructor blocks until that thread reports whether it owns the name; the destructor ends the
 * loop and joins the thread before releasing what the two share.
 */
#include "testing/desktop/session_bus_service.h"

#include <future>
#include <gio/gio.h>

namespace vx::testing::desktop {

SessionBusService::SessionBusService(const std::string& name, Object object) {
  std::promise<bool> started;
  auto result = started.get_future();
  // `started` is a local captured by reference, which works because the constructor waits in
  // `get()` for the value.
  thread_ = std::thread([this, &started, name, object] {
    context_ = g_main_context_new();
    // GDBus delivers an object's calls to the context that is thread-default at registration, so
    // this push must come first.
    g_main_context_push_thread_default(context_);
    loop_ = g_main_loop_new(context_, FALSE);
    bus_ = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (!bus_) {
      started.set_value(false);
      g_main_context_pop_thread_default(context_);
      return;
    }
    GDBusNodeInfo* info = g_dbus_node_info_new_for_xml(object.xml, nullptr);
    // Registered before the name is requested, so a client that sees the name finds the object.
    g_dbus_connection_register_object(bus_, object.path, info->interfaces[0], object.vtable,
                                      object.self, nullptr, nullptr);
    g_dbus_node_info_unref(info);
    GVariant* owned = g_dbus_connection_call_sync(
        bus_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
        "RequestName", g_variant_new("(su)", name.c_str(), 4u), G_VARIANT_TYPE("(u)"),
        G_DBUS_CALL_FLAGS_NONE, 10000, nullptr, nullptr);
    guint32 code = 0;
    if (owned) {
      g_variant_get(owned, "(u)", &code);
      g_variant_unref(owned);
    }
    started.set_value(code == 1); // the primary owner
    g_main_loop_run(loop_);
    g_main_context_pop_thread_default(context_);
  });
  ready_ = result.get();
}

SessionBusService::~SessionBusService() {
  if (loop_) {
    g_main_context_invoke(
        context_,
        [](gpointer loop) -> gboolean {
          g_main_loop_quit(static_cast<GMainLoop*>(loop));
          return G_SOURCE_REMOVE;
        },
        loop_);
  }
  thread_.join();
  if (bus_) {
    g_dbus_connection_flush_sync(bus_, nullptr, nullptr);
    g_object_unref(bus_);
  }
  if (loop_) g_main_loop_unref(loop_);
  if (context_) g_main_context_unref(context_);
}

} // namespace vx::testing::desktop
