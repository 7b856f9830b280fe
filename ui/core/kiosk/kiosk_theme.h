#pragma once

#include "ui/core/kiosk/kiosk_palette.h"
#include "ui/runtime/context.h"
#include "ui/runtime/scope.h"
#include "ui/runtime/store.h"
#include "ui/runtime/task.h"

#include <memory>
#include <optional>
#include <string_view>

namespace vx::kiosk {

// The live theme's colour settings as last read (plain key: kept across sign-out).
inline constexpr std::string_view kKioskThemeColorsKey = "kiosk_theme_colors";

struct KioskThemeState {
  KioskPalette palette = KIOSK_FALLBACK_PALETTE;
  bool hydrated = false;

  bool operator==(const KioskThemeState&) const = default;
};

// `useKioskTheme`: the kiosk palette. The first hydrate shows the cached colours at once and then
// refreshes from the live theme; later calls only refresh.
class KioskThemeStore : public ui::Store<KioskThemeState> {
public:
  KioskThemeStore();
  ~KioskThemeStore() override;

  void hydrate();
  // Reads the themes, resolves the live theme's colours and stores them ("{}" without any).
  // Failures are ignored: the palette stays.
  ui::Task<void> refresh();

private:
  std::unique_ptr<ui::Scope> scope_;
};

inline KioskThemeStore& useKioskTheme() {
  return ui::use<KioskThemeStore>();
}

// The palette while kiosk mode is on; nothing otherwise.
std::optional<KioskPalette> useKioskPalette();

} // namespace vx::kiosk
