/*
 * Decides which strings may enter a sheet's CSS or be loaded or linked by it. The checks accept
 * listed forms and refuse the rest; nothing is trimmed or repaired. safeColor and documentUrl turn
 * a refusal into a fallback or nullopt, and isWebUrl narrows isDocumentUrl.
 */
#include "ui/printing/documents/safe_values.h"

#include <array>
#include <cctype>
#include <nlohmann/json.hpp>

namespace vx::documents {

namespace {

// Only `text` is lowered, so `prefix` must be given in lower case.
bool startsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  }
  return true;
}

} // namespace

bool isHexColor(std::string_view value) {
  if (value.size() < 4 || value[0] != '#') return false;
  std::size_t digits = value.size() - 1;
  if (digits != 3 && digits != 4 && digits != 6 && digits != 8) return false;
  for (char c : value.substr(1)) {
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

std::string safeColor(std::string_view value, std::string_view fallback) {
  return std::string(isHexColor(value) ? value : fallback);
}

bool isSafeFontName(std::string_view value) {
  if (value.empty() || value.size() > 64) return false;
  bool visible = false;
  for (char c : value) {
    unsigned char u = c;
    if (std::isalnum(u) || c == '-') {
      visible = true;
    } else if (c != ' ') {
      return false;
    }
  }
  return visible;
}

bool isDocumentUrl(std::string_view value) {
  for (char c : value) {
    unsigned char u = c;
    // A leading space is refused, not skipped, because browsers strip it before reading the
    // scheme.
    if (u <= 0x20 || u == 0x7f) return false;
  }
  for (std::string_view scheme : {"https://", "http://"}) {
    if (startsWithNoCase(value, scheme)) {
      std::string_view rest = value.substr(scheme.size());
      return !rest.empty() && rest[0] != '/' && rest[0] != '\\';
    }
  }
  static constexpr std::array raster = {"data:image/png", "data:image/jpeg", "data:image/jpg",
                                        "data:image/gif", "data:image/webp", "data:image/avif",
                                        "data:image/bmp"};
  for (std::string_view prefix : raster) {
    // The type must end right after the prefix: "data:image/pngx,abc" begins with a listed type
    // but is refused.
    if (startsWithNoCase(value, prefix) && value.size() > prefix.size() &&
        (value[prefix.size()] == ';' || value[prefix.size()] == ',')) {
      return true;
    }
  }
  return false;
}

bool isWebUrl(std::string_view value) {
  return isDocumentUrl(value) && !startsWithNoCase(value, "data:");
}

std::optional<std::string> documentUrl(const nlohmann::json& value) {
  const nlohmann::json* text = &value;
  if (value.is_object()) {
    auto it = value.find("url");
    if (it == value.end()) return std::nullopt;
    text = &*it;
  }
  if (!text->is_string()) return std::nullopt;
  const auto& url = text->get_ref<const std::string&>();
  if (!isDocumentUrl(url)) return std::nullopt;
  return url;
}

} // namespace vx::documents
