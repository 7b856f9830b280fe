#pragma once

#include <cassert>
#include <memory>
#include <type_traits>

namespace vx::ui {

template <class T> class WeakRef;

// Hands out WeakRefs to one object and says when they stop being true: when invalidated (an
// owner retiring) or destroyed, whichever comes first. Declare it as the object's last member
// so that its refs turn false before any other member goes. Loop thread only.
class WeakRefFactory {
public:
  WeakRefFactory() = default;
  ~WeakRefFactory() { invalidate(); }
  WeakRefFactory(const WeakRefFactory&) = delete;
  WeakRefFactory& operator=(const WeakRefFactory&) = delete;

  template <class T> WeakRef<T> make(T* target) const { return WeakRef<T>(target, valid_); }
  void invalidate() { *valid_ = false; }
  bool valid() const { return *valid_; }

private:
  std::shared_ptr<bool> valid_ = std::make_shared<bool>(true);
};

// A reference that is true while its object is alive and has not been retired (or otherwise
// invalidated by its factory); use it as `if (auto* s = self.get()) s->...` or `if (self)`.
template <class T> class WeakRef {
public:
  WeakRef() = default;

  // A reference to a base or a const view of the same object.
  template <class U>
  WeakRef(const WeakRef<U>& other) // NOLINT: converts like a pointer does
      requires std::is_convertible_v<U*, T*> : target_(other.target_),
                                               valid_(other.valid_) {}

  T* get() const {
    auto valid = valid_.lock();
    return valid && *valid ? target_ : nullptr;
  }
  explicit operator bool() const { return get() != nullptr; }
  T* operator->() const {
    T* target = get();
    assert(target && "a WeakRef used after its object was retired");
    return target;
  }

private:
  template <class> friend class WeakRef;
  friend class WeakRefFactory;
  WeakRef(T* target, std::weak_ptr<const bool> valid) : target_(target), valid_(std::move(valid)) {}

  T* target_ = nullptr;
  std::weak_ptr<const bool> valid_;
};

} // namespace vx::ui
