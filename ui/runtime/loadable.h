#pragma once

#include <optional>
#include <string>
#include <utility>

namespace vx::ui {

// One shape for data a screen loads, so no screen keeps its own loading / failed / offline
// flags: loading, ready, failed (with the error), or ready from the device's copy (the synced
// tables) because the backend could not be reached. A reload keeps the value shown so far
// until the answer replaces it.
template <class T, class E = std::string> class Loadable {
public:
  enum class State { Loading, Ready, FromDevice, Failed };

  Loadable() {} // loading, nothing shown yet
  static Loadable ready(T value) { return Loadable(State::Ready, std::move(value)); }
  static Loadable fromDevice(T value) { return Loadable(State::FromDevice, std::move(value)); }
  static Loadable failed(E error) {
    Loadable l;
    l.state_ = State::Failed;
    l.error_.emplace(std::move(error));
    return l;
  }

  State state() const { return state_; }
  bool isLoading() const { return state_ == State::Loading; }
  // Ready from either source.
  bool isReady() const { return state_ == State::Ready || state_ == State::FromDevice; }
  bool isFromDevice() const { return state_ == State::FromDevice; }
  bool isFailed() const { return state_ == State::Failed; }

  // The value shown: the answer, the device's copy, or during a reload the previous one.
  const T* value() const { return value_ ? &*value_ : nullptr; }
  T* value() { return value_ ? &*value_ : nullptr; }
  const E* error() const { return error_ ? &*error_ : nullptr; }

  // Back to loading, keeping the value shown until the next answer.
  void reload() {
    state_ = State::Loading;
    error_.reset();
  }

private:
  Loadable(State state, T value) : state_(state), value_(std::move(value)) {}
  State state_ = State::Loading;
  std::optional<T> value_;
  std::optional<E> error_;
};

} // namespace vx::ui
