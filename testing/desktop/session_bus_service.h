#pragma once

#include <string>
#include <thread>

typedef struct _GMainContext GMainContext;
typedef struct _GMainLoop GMainLoop;
typedef struct _GDBusConnection GDBusConnection;
typedef struct _GDBusInterfaceVTable GDBusInterfaceVTable;

namespace vx::testing::desktop {

// One object served under a well-known name on the test's private session bus, from a thread
// and main context of its own: what the tests' stand-ins for the desktop's services stand on.
class SessionBusService {
public:
  struct Object {
    const char* xml;  // introspection data with one interface
    const char* path; // where the object is served
    const GDBusInterfaceVTable* vtable;
    void* self; // handed to the vtable's callbacks, which run on the service's thread
  };

  // Returns once the name is owned, or could not be.
  SessionBusService(const std::string& name, Object object);
  ~SessionBusService();
  SessionBusService(const SessionBusService&) = delete;
  SessionBusService& operator=(const SessionBusService&) = delete;

  bool ready() const { return ready_; }
  GDBusConnection* bus() const { return bus_; }

private:
  std::thread thread_;
  GMainContext* context_ = nullptr;
  GMainLoop* loop_ = nullptr;
  GDBusConnection* bus_ = nullptr;
  bool ready_ = false;
};

} // namespace vx::testing::desktop
