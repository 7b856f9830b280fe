#pragma once

#include <array>
#include <string_view>

namespace vx::screens::auth {

// One choice of the registration's questions: the value sent and what the person reads.
struct Choice {
  // These are views that own nothing. The tables point at string literals, which live as long as
  // the program.
  std::string_view value;
  std::string_view label;
  std::string_view description; // empty where the choice has none
  std::string_view icon;
};

// `category`
inline constexpr std::array<Choice, 9> kCategories{{
    {"fashion", "Fashion & Apparel", "", "shirt-outline"},
    {"electronics", "Electronics", "", "phone-portrait-outline"},
    {"beauty", "Beauty & Skincare", "", "sparkles-outline"},
    {"food", "Food & Beverages", "", "fast-food-outline"},
    {"home", "Home & Living", "", "home-outline"},
    {"health", "Health & Wellness", "", "fitness-outline"},
    {"art", "Art & Crafts", "", "color-palette-outline"},
    {"digital", "Digital Products", "", "cloud-download-outline"},
    {"other", "Other", "", "ellipsis-horizontal-circle-outline"},
}};

// `sales_channels`
inline constexpr std::array<Choice, 4> kSalesChannels{{
    {"online", "Online store", "Your own website", "globe-outline"},
    {"social", "Social media", "Instagram, TikTok, etc.", "logo-instagram"},
    {"inperson", "In person", "Physical location", "storefront-outline"},
    {"marketplace", "Marketplace", "Vendrix Marketplace", "bag-handle-outline"},
}};

// `experience_level`
inline constexpr std::array<Choice, 3> kExperienceLevels{{
    {"starting", "I'm just getting started", "", "rocket-outline"},
    {"selling", "I'm already selling", "", "trending-up-outline"},
    {"switching", "I'm switching platforms", "", "swap-horizontal-outline"},
}};

} // namespace vx::screens::auth
