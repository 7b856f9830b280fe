#pragma once

#include "ui/runtime/context.h"
#include "ui/runtime/loop.h"
#include "ui/runtime/store.h"
#include "ui/runtime/task.h"

#include <optional>
#include <string>
#include <string_view>

namespace vx::kiosk {

// Local-storage keys (plain keys: they survive sign-out).
inline constexpr std::string_view kKioskActiveKey = "kiosk_active";    // "1" or "0"
inline constexpr std::string_view kKioskExitPinKey = "kiosk_exit_pin"; // the hashed PIN
inline constexpr std::string_view kNoExitPin = "No exit PIN set";

inline constexpr int kMaxExitAttempts = 5;
inline constexpr ui::Millis kExitLockMs = 30000;

struct KioskState {
  bool active = false;
  bool hydrated = false;
  bool hasPin = false;
  int failedAttempts = 0;     // wrong exit PINs since the last success or lock-out
  ui::Millis lockedUntil = 0; // loop-clock time; 0 when not locked

  bool operator==(const KioskState&) const = default;
};

// `useKioskStore`: whether the till is a customer self-checkout screen, and its exit PIN. The
// mode and the PIN survive restarts and sign-out; the attempt counter and the lock live in memory
// and run on the loop's clock. Hashing and comparing the PIN run on the worker pool.
class KioskStore : public ui::Store<KioskState> {
public:
  // Once per run: active only when "kiosk_active" is "1" and a PIN is stored. Later calls do
  // nothing; a failed read leaves the mode off.
  void hydrate();
  // With a PIN, stores its hashed form; without one, throws std::runtime_error "No exit PIN set"
  // when none is stored. Then the mode is on and the counters are reset.
  ui::Task<void> activate(std::optional<std::string> pin = std::nullopt);
  // False at once, without comparing, while locked. A match turns the mode off; the fifth miss in
  // a row locks exit attempts for 30 s and starts the count again.
  ui::Task<bool> verifyExit(std::string pin);

  bool locked() const;
  ui::Millis lockRemainingMs() const;

private:
  std::optional<std::string> storedPin_;
};

inline KioskStore& useKioskStore() {
  return ui::use<KioskStore>();
}

} // namespace vx::kiosk
