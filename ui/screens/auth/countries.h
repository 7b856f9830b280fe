#pragma once

#include <array>
#include <string_view>
#include <vector>

namespace vx::screens::auth {

// The countries a business can register in.
struct Country {
  std::string_view code; // ISO 3166-1 alpha-2
  std::string_view name; // English; what registration stores
  std::string_view flag; // the regional-indicator pair, as UTF-8
};

// All 53 African countries, in alphabetical order of name.
const std::array<Country, 53>& countries();

// The countries whose name holds `query` (case-insensitive, anywhere); all of them for "".
std::vector<const Country*> searchCountries(std::string_view query);

} // namespace vx::screens::auth
