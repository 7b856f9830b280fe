/*
 * Answers desktop notification calls on the session bus so that a test can read back what was
 * shown. A Notify call reaches serviceMethod, which stores the title and body through add, and a
 * test takes a snapshot of them through shown. One mutex covers both sides, so a call may arrive
 * while a test is reading.
 */
#include "testing/desktop/fake_notifications.h"

#include <gio/gio.h>

namespace vx::testing::desktop {

namespace {

// GLib checks calls and replies against this description, so the argument types must agree with
// the child indexes and reply tuples in serviceMethod.
constexpr const char* kServiceXml = R"xml(<node>
  <interface name="org.freedesktop.Notifications">
    <method name="GetCapabilities"><arg type="as" direction="out"/></method>
    <method name="Notify">
      <arg name="app_name" type="s" direction="in"/>
      <arg name="replaces_id" type="u" direction="in"/>
      <arg name="app_icon" type="s" direction="in"/>
      <arg name="summary" type="s" direction="in"/>
      <arg name="body" type="s" direction="in"/>
      <arg name="actions" type="as" direction="in"/>
      <arg name="hints" type="a{sv}" direction="in"/>
      <arg name="expire_timeout" type="i" direction="in"/>
      <arg name="id" type="u" direction="out"/>
    </method>
    <method name="CloseNotification"><arg name="id" type="u" direction="in"/></method>
    <method name="GetServerInformation">
      <arg name="name" type="s" direction="out"/>
      <arg name="vendor" type="s" direction="out"/>
      <arg name="version" type="s" direction="out"/>
      <arg name="spec_version" type="s" direction="out"/>
    </method>
    <signal name="NotificationClosed"><arg type="u"/><arg type="u"/></signal>
    <signal name="ActionInvoked"><arg type="u"/><arg type="s"/></signal>
  </interface>
</node>)xml";

void serviceMethod(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                   GVariant* parameters, GDBusMethodInvocation* invocation, gpointer self) {
  if (g_strcmp0(method, "GetCapabilities") == 0) {
    const gchar* capabilities[] = {"body", nullptr};
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(^as)", capabilities));
  } else if (g_strcmp0(method, "Notify") == 0) {
    const gchar* summary = nullptr;
    const gchar* body = nullptr;
    // Summary and body are arguments 3 and 4, counted from zero. The & borrows their text from
    // parameters, so add must receive string copies.
    g_variant_get_child(parameters, 3, "&s", &summary);
    g_variant_get_child(parameters, 4, "&s", &body);
    auto* service = static_cast<FakeNotifications*>(self);
    service->add({summary ? summary : "", body ? body : ""});
    // The id is the list length after the add: 1 for the first notification, 2 for the second. The
    // specification does not allow 0 as an id.
    g_dbus_method_invocation_return_value(
        invocation, g_variant_new("(u)", static_cast<guint32>(service->shown().size())));
  } else if (g_strcmp0(method, "GetServerInformation") == 0) {
    g_dbus_method_invocation_return_value(
        invocation, g_variant_new("(ssss)", "fake-notifications", "vendrix tests", "1", "1.2"));
  } else {
    // CloseNotification gets an empty reply here, and its entry stays in the list.
    g_dbus_method_invocation_return_value(invocation, nullptr);
  }
}

const GDBusInterfaceVTable kServiceVTable = {serviceMethod, nullptr, nullptr, {nullptr}};

} // namespace

FakeNotifications::FakeNotifications()
    : service_(std::make_unique<SessionBusService>(
          "org.freedesktop.Notifications",
          SessionBusService::Object{kServiceXml, "/org/freedesktop/Notifications", &kServiceVTable,
                                    this})) {
}

FakeNotifications::~FakeNotifications() = default;

void FakeNotifications::add(Shown notification) {
  std::lock_guard lock(mutex_);
  shown_.push_back(std::move(notification));
}

// Returns a copy, so the caller can walk it without holding the lock.
std::vector<FakeNotifications::Shown> FakeNotifications::shown() const {
  std::lock_guard lock(mutex_);
  return shown_;
}

} // namespace vx::testing::desktop
