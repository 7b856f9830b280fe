#pragma once

#include <glib-object.h>
#include <utility>

namespace vx::platform::gtk {

// Owns one reference to a GObject and drops it when it goes, so no path (an early return, an
// exception) forgets an unref. `GObjectPtr<T> p(t)` takes over a reference the caller holds (what
// a `_new` or a `(transfer full)` call returns); GObjectPtr<T>::ref(t) takes a new one.
template <class T> class GObjectPtr {
public:
  GObjectPtr() = default;
  explicit GObjectPtr(T* owned) : object_(owned) {}
  static GObjectPtr ref(T* object) {
    return GObjectPtr(object ? static_cast<T*>(g_object_ref(object)) : nullptr);
  }
  GObjectPtr(GObjectPtr&& o) noexcept : object_(std::exchange(o.object_, nullptr)) {}
  GObjectPtr& operator=(GObjectPtr&& o) noexcept {
    if (this != &o) reset(std::exchange(o.object_, nullptr));
    return *this;
  }
  // A copy holds a reference of its own (a callback that must keep the object).
  GObjectPtr(const GObjectPtr& o)
      : object_(o.object_ ? static_cast<T*>(g_object_ref(o.object_)) : nullptr) {}
  GObjectPtr& operator=(const GObjectPtr& o) {
    if (this != &o) reset(ref(o.object_).release());
    return *this;
  }
  ~GObjectPtr() { reset(); }

  T* get() const { return object_; }
  operator T*() const { return object_; } // NOLINT: passed straight to the C calls
  // Gives the reference to the caller (a call that takes it over).
  T* release() { return std::exchange(object_, nullptr); }
  void reset(T* owned = nullptr) {
    if (T* old = std::exchange(object_, owned)) g_object_unref(old);
  }

private:
  T* object_ = nullptr;
};

} // namespace vx::platform::gtk
