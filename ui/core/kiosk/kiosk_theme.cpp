/*
 * Supplies the kiosk palette, first from cached theme colours and then from the backend. Both
 * routes go through resolveKioskPalette: hydrate gives it the stored JSON, refresh the live
 * theme's colours, which it then stores for the next start. The cache holds the colour settings
 * and not the finished palette, so the palette is derived anew at each start.
 */
#include "ui/core/kiosk/kiosk_theme.h"

#include "ui/core/api/api_response.h"
#include "ui/core/api/storefront_api.h"
#include "ui/core/kiosk/kiosk_store.h"
#include "ui/core/storage/local_storage.h"
#include "ui/runtime/record_text.h"

namespace vx::kiosk {

using nlohmann::json;

namespace {

// The `colors` of the live theme's settings: the theme named by `live_theme_id`, else the first
// whose status is "live". An empty object when there is none.
json liveThemeColors(const json& body) {
  json themes = api::listFrom(body, "themes");
  const std::string liveId = displayTextOf(body, "live_theme_id");
  // Points into themes, so that array must stay unchanged until the colours are copied out on
  // return.
  const json* live = nullptr;
  if (!liveId.empty()) {
    for (const auto& t : themes)
      if (displayTextOf(t, "_id") == liveId) {
        live = &t;
        break;
      }
  }
  // Also reached when live_theme_id names a theme that is not in the list.
  if (!live) {
    for (const auto& t : themes)
      if (displayTextOf(t, "status") == "live") {
        live = &t;
        break;
      }
  }
  if (!live || !live->contains("settings") || !(*live)["settings"].is_object())
    return json::object();
  const json& settings = (*live)["settings"];
  auto it = settings.find("colors");
  return it != settings.end() && it->is_object() ? *it : json::object();
}

} // namespace

KioskThemeStore::KioskThemeStore() : scope_(std::make_unique<ui::Scope>()) {
}

KioskThemeStore::~KioskThemeStore() = default;

void KioskThemeStore::hydrate() {
  if (!state().hydrated) {
    json colors = json::object();
    if (auto stored = storage::LocalStorage().getItem(kKioskThemeColorsKey)) {
      // With exceptions off, damaged text gives a value that is not an object; colors then stays
      // empty and the fallback palette results.
      json parsed = json::parse(*stored, nullptr, false);
      if (parsed.is_object()) colors = std::move(parsed);
    }
    KioskPalette palette = resolveKioskPalette(colors);
    set([&](KioskThemeState& s) {
      s.palette = palette;
      s.hydrated = true;
    });
  }
  // Not awaited, so the cached palette can show while the request is under way.
  scope_->spawn(refresh());
}

ui::Task<void> KioskThemeStore::refresh() {
  api::Response r = co_await api::themeAPI::list();
  if (!r) co_return; // offline or refused: the palette stays
  json colors = liveThemeColors(r->data);
  KioskPalette palette = resolveKioskPalette(colors);
  set([&](KioskThemeState& s) { s.palette = palette; });
  // Also written when the live theme has no colours, so the next start does not bring back an
  // earlier theme's.
  storage::LocalStorage().setItem(kKioskThemeColorsKey, colors.dump());
}

std::optional<KioskPalette> useKioskPalette() {
  if (!useKioskStore().state().active) return std::nullopt;
  return useKioskTheme().state().palette;
}

} // namespace vx::kiosk
