#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vx::printing {

struct Ipv4Address {
  std::array<std::uint8_t, 4> octets{};

  // Strict dotted-decimal form ("127.0.0.5"); anything else yields nothing.
  static std::optional<Ipv4Address> parse(std::string_view text);
  std::string toString() const;

  auto operator<=>(const Ipv4Address&) const = default;
};

} // namespace vx::printing
