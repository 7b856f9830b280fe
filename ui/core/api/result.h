#pragma once

#include "ui/core/api/api_error.h"

#include <cassert>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

namespace vx::api {

// What a backend operation resolves with: its value, or the Error that stopped it. Read it in
// one line at the call site:
//
//   auto r = co_await productAPI::get(id);
//   if (!r) { error_ = r.error().message("Failed to load product"); co_return; }
//   product_ = recordFrom(r->data, "product");
template <class T> class [[nodiscard]] Result {
public:
  Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
  Result(Error error) : state_(std::in_place_index<1>, std::move(error)) {}

  bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }

  T& value() & {
    assert(ok());
    return std::get<0>(state_);
  }
  const T& value() const& {
    assert(ok());
    return std::get<0>(state_);
  }
  T&& value() && {
    assert(ok());
    return std::get<0>(std::move(state_));
  }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }

  const Error& error() const {
    assert(!ok());
    return std::get<1>(state_);
  }
  // The error, or nothing on success.
  std::optional<Error> failure() const {
    if (ok()) return std::nullopt;
    return error();
  }
  // Shorthands for the two questions a screen asks of a failure.
  bool isNetworkError() const { return !ok() && error().isNetwork(); }

private:
  std::variant<T, Error> state_;
};

template <> class [[nodiscard]] Result<void> {
public:
  Result() {}
  Result(Error error) : error_(std::move(error)) {}

  bool ok() const { return !error_; }
  explicit operator bool() const { return ok(); }
  const Error& error() const {
    assert(!ok());
    return *error_;
  }
  const std::optional<Error>& failure() const { return error_; }
  bool isNetworkError() const { return error_ && error_->isNetwork(); }

private:
  std::optional<Error> error_;
};

template <class T> struct IsResult : std::false_type {};
template <class T> struct IsResult<Result<T>> : std::true_type {};

} // namespace vx::api
