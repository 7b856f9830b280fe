#pragma once

// The ESC/POS commands receipts and the test page are built from.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace vx::printing {

using EscposBytes = std::vector<std::uint8_t>;

namespace escpos {

inline constexpr std::uint8_t kEsc = 27;
inline constexpr std::uint8_t kGs = 29;
inline constexpr std::uint8_t kLineFeed = 10;

inline constexpr std::array<std::uint8_t, 2> kInitialise{kEsc, '@'};
inline constexpr std::array<std::uint8_t, 3> kAlignLeft{kEsc, 'a', 0};
inline constexpr std::array<std::uint8_t, 3> kAlignCentre{kEsc, 'a', 1};
inline constexpr std::array<std::uint8_t, 3> kBoldOn{kEsc, 'E', 1};
inline constexpr std::array<std::uint8_t, 3> kBoldOff{kEsc, 'E', 0};
// 17: double width and double height.
inline constexpr std::array<std::uint8_t, 3> kDoubleSize{kGs, '!', 17};
inline constexpr std::array<std::uint8_t, 3> kNormalSize{kGs, '!', 0};
// Pin 2, on for 25 x 2 ms, off for 255 x 2 ms.
inline constexpr std::array<std::uint8_t, 5> kDrawerKick{kEsc, 'p', 0, 25, 255};
// Feed 3 motion units, then cut partially.
inline constexpr std::array<std::uint8_t, 4> kCut{kGs, 'V', 66, 3};

// The QR data length travels in two bytes that count three bytes of the command as well.
inline constexpr std::size_t kMaxQrDataBytes = 65532;

// The five commands printing a model 2 QR symbol at error correction level M holding the data;
// nothing when the data is too long for the length bytes.
std::optional<EscposBytes> qrCode(std::span<const std::uint8_t> data, std::uint8_t moduleSize);

} // namespace escpos
} // namespace vx::printing
