#pragma once

#include <memory>
#include <stdexcept>
#include <typeindex>
#include <utility>
#include <vector>

namespace vx::ui {

// Holds the one instance of each shared service and store (`useAuthStore()` and its kin) for
// one running interface. Tests make a fresh context per test, so no state leaks between them.
// Instances are created on first use and destroyed in the reverse order of their creation.
class Context {
public:
  Context();
  ~Context();
  Context(const Context&) = delete;
  Context& operator=(const Context&) = delete;

  static Context& current();
  static Context* currentOrNull();

  template <class T> T& get() {
    const std::type_index key(typeid(T));
    for (auto& [type, instance] : instances_) {
      if (type == key) return *static_cast<T*>(instance.get());
    }
    auto instance = std::make_shared<T>();
    T& ref = *instance;
    instances_.emplace_back(key, std::shared_ptr<void>(instance, instance.get()));
    return ref;
  }

  // Installs an instance made elsewhere (a test's fake, a configured service).
  template <class T> T& put(std::shared_ptr<T> instance) {
    const std::type_index key(typeid(T));
    for (auto& [type, existing] : instances_) {
      if (type == key) {
        existing = instance;
        return *instance;
      }
    }
    instances_.emplace_back(key, std::shared_ptr<void>(instance, instance.get()));
    return *instance;
  }

  template <class T> bool has() const {
    const std::type_index key(typeid(T));
    for (auto& [type, instance] : instances_) {
      if (type == key) return true;
    }
    return false;
  }

private:
  std::vector<std::pair<std::type_index, std::shared_ptr<void>>> instances_;
  Context* previous_;
};

template <class T> T& use() {
  return Context::current().get<T>();
}

} // namespace vx::ui
