/*
 * Keeps kiosk mode and its exit PIN in step between memory and local storage. activate and
 * verifyExit both call hydrate first, so they start from the stored PIN even if nothing else has
 * loaded it. The PIN's stored text stays in storedPin_, and the published state tells only whether
 * there is one. Hashing and comparing suspend the coroutine, and state changes are made after it
 * resumes.
 */
#include "ui/core/kiosk/kiosk_store.h"

#include "ui/core/kiosk/pin_hash.h"
#include "ui/core/storage/local_storage.h"
#include "ui/runtime/worker_pool.h"

#include <functional>
#include <stdexcept>

namespace vx::kiosk {

namespace {

ui::Millis now() {
  return ui::Loop::current()->now();
}

// Runs on the worker pool: PBKDF2 takes tens of milliseconds, too long for the interface thread.
template <class T> ui::Task<T> offThread(std::function<T()> job) {
  return ui::runOffThread<T>(*ui::Loop::current(), ui::use<ui::WorkerPool>(), std::move(job));
}

} // namespace

void KioskStore::hydrate() {
  if (state().hydrated) return;
  bool active = false;
  std::optional<std::string> pin;
  try {
    storage::LocalStorage local;
    auto flag = local.getItem(kKioskActiveKey);
    pin = local.getItem(kKioskExitPinKey);
    if (pin && pin->empty()) pin.reset();
    // The flag alone is not enough: without a stored PIN verifyExit can only return false, and the
    // mode could not be left through it.
    active = flag && *flag == "1" && pin.has_value();
  } catch (const std::exception&) {
    active = false;
    pin.reset();
  }
  storedPin_ = pin;
  set([&](KioskState& s) {
    s.hydrated = true;
    s.active = active;
    s.hasPin = pin.has_value();
  });
}

ui::Task<void> KioskStore::activate(std::optional<std::string> pin) {
  hydrate();
  if (pin) {
    // Checked before any write, so a bad PIN leaves the stored one in place.
    if (!isFourDigits(*pin)) throw std::invalid_argument("The exit PIN must be 4 digits");
    std::function<std::string()> job = [entered = *pin] { return hashPin(entered); };
    std::string stored = co_await offThread<std::string>(std::move(job));
    storedPin_ = stored;
    // Written before the active flag, so stopping between the two writes cannot leave the mode on
    // without a PIN.
    storage::LocalStorage().setItem(kKioskExitPinKey, stored);
  } else if (!storedPin_) {
    throw std::runtime_error(std::string(kNoExitPin));
  }
  storage::LocalStorage().setItem(kKioskActiveKey, "1");
  set([](KioskState& s) {
    s.active = true;
    s.hasPin = true;
    s.failedAttempts = 0;
    s.lockedUntil = 0;
  });
}

ui::Task<bool> KioskStore::verifyExit(std::string pin) {
  hydrate();
  // Attempts during a lock are not counted and do not extend it.
  if (locked()) co_return false;
  if (!storedPin_) co_return false;
  std::string stored = *storedPin_;
  std::function<PinCheck()> compare = [stored, pin] { return checkPin(stored, pin); };
  PinCheck check = co_await offThread<PinCheck>(std::move(compare));
  if (check.matches) {
    // The entered digits are known to be right here, so they can be hashed to replace the plain
    // value.
    if (check.legacyPlain) {
      std::function<std::string()> rehash = [pin] { return hashPin(pin); };
      std::string upgraded = co_await offThread<std::string>(std::move(rehash));
      storedPin_ = upgraded;
      storage::LocalStorage().setItem(kKioskExitPinKey, upgraded);
    }
    storage::LocalStorage().setItem(kKioskActiveKey, "0");
    set([](KioskState& s) {
      s.active = false;
      s.failedAttempts = 0;
      s.lockedUntil = 0;
    });
    co_return true;
  }
  // Read after the comparison, so the time spent hashing does not shorten the lock.
  const ui::Millis at = now();
  set([at](KioskState& s) {
    s.failedAttempts += 1;
    // Misses one to four only raise the count. A fifth at loop time 100000 sets it to 0 and locks
    // until 130000.
    if (s.failedAttempts >= kMaxExitAttempts) {
      s.failedAttempts = 0;
      s.lockedUntil = at + kExitLockMs;
    }
  });
  co_return false;
}

bool KioskStore::locked() const {
  // No timer clears lockedUntil; the lock ends once the clock reaches it, and an old value does no
  // harm.
  return state().lockedUntil > 0 && now() < state().lockedUntil;
}

ui::Millis KioskStore::lockRemainingMs() const {
  return locked() ? state().lockedUntil - now() : 0;
}

} // namespace vx::kiosk
