#pragma once

#include "ui/core/api/result.h"
#include "ui/runtime/loadable.h"
#include "ui/runtime/task.h"

#include <functional>
#include <optional>
#include <utility>

namespace vx::sync {

// What a list or detail screen shows: the backend's answer, the synced copy, or the error.
template <class T> using Loaded = ui::Loadable<T, api::Error>;

// Asks the backend; when no answer comes (offline, no connection, time limit) shows the
// device's synced copy instead, read by `synced` (a cached query; nothing when the device has no
// copy). An answer with an error status is the backend's word (not found, not allowed): it is
// shown as the failure, never covered by the copy.
template <class T>
ui::Task<Loaded<T>> backendElseSynced(ui::Task<api::Result<T>> call,
                                      std::function<std::optional<T>()> synced) {
  api::Result<T> answer = co_await call;
  if (answer) co_return Loaded<T>::ready(std::move(answer).value());
  if (answer.isNetworkError() && synced) {
    if (std::optional<T> copy = synced()) co_return Loaded<T>::fromDevice(std::move(*copy));
  }
  co_return Loaded<T>::failed(answer.error());
}

} // namespace vx::sync
