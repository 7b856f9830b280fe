#pragma once

// Money amounts. The backend sends money in two forms: integer cents in every field whose name
// ends in "_cents", and decimal shillings (two decimals) in the commerce records (prices, order
// totals). These helpers convert between the two, read what a person types and format amounts for
// display in the en-KE locale. None of them fails: unreadable text and non-finite values count as
// zero.

#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vx::money {

using Cents = std::int64_t;

inline constexpr std::string_view kDefaultCurrency = "KES";

// Decimal units from cents: cents / 100, no rounding.
double fromCents(Cents cents);

// Cents from decimal units. Works on the binary product 100 * x (so 1.005 gives 100, the product
// being just below 100.5) and sends exact halves to the even cent, negative amounts included.
// Non-finite values, and values whose cents do not fit in 64 bits, give 0.
Cents toCents(double units);
// The same for a JSON value; anything but a number gives 0.
Cents toCents(const nlohmann::json& units);

// Decimal shillings to the cent as the till and the counter sale record round them: 100 × x
// rounded to the nearest integer with halves towards positive infinity, divided by 100 (0.125
// gives 0.13, -0.125 gives -0.12). Unlike toCents, which sends halves to the even cent, this is
// the rounding of every amount the point of sale computes. Non-finite values give 0.
double roundShillings(double units);
// To the whole shilling, halves towards positive infinity: the fees added for the buyer.
double roundWholeShillings(double units);

// Cents from text a person typed ("KSh 1,234.50" gives 123450). Every character but digits, '.'
// and '-' is dropped first; what is left must read as an optional leading minus, digits and at most
// one point, otherwise the result is 0 ("1.2.3", "12-3"). Empty text gives 0.
Cents parseInput(std::string_view text);

// Plain decimal text without grouping or symbol: 5 -> "0.05", -250 -> "-2.50".
std::string centsToDecimal(Cents cents);

struct FormatKesOptions {
  // Three-letter code; empty means KES.
  std::string currency = std::string(kDefaultCurrency);
  // Put '+' in front of positive amounts.
  bool showPositiveSign = false;
  // Default: 0 for whole shillings, else 2 (but not above a maximum given alone).
  std::optional<int> minimumFractionDigits = std::nullopt;
  // Default 2 (but not below the minimum); raised to the minimum when given below it.
  std::optional<int> maximumFractionDigits = std::nullopt;
};

// Display text of an amount in cents through the en-KE currency format: "Ksh\u00A01,234.50",
// "-Ksh\u00A01,234.50". A code that is not three letters keeps its own text before the number.
std::string formatKES(Cents cents, const FormatKesOptions& options = {});
// Fractional or non-finite cents (a computed value); non-finite counts as 0.
std::string formatKESValue(double cents, const FormatKesOptions& options);
template <std::floating_point F>
std::string formatKES(F cents, const FormatKesOptions& options = {}) {
  return formatKESValue(static_cast<double>(cents), options);
}
// Any JSON value: numbers as above, anything else counts as 0.
std::string formatKES(const nlohmann::json& cents, const FormatKesOptions& options = {});

// A decimal amount (a price, an order total) in the given currency: formatKES(toCents(units)).
std::string formatPrice(double units, std::string_view currency = kDefaultCurrency);
std::string formatPrice(const nlohmann::json& units, std::string_view currency = kDefaultCurrency);

// True only for a finite number without a fractional part.
bool isCents(const nlohmann::json& value);

// Sum of the entries that are finite numbers; other entries count as 0. The values are added as
// they are and the sum is rounded once to a whole cent (halves to even), so [0.5, 0.5] is 1; the
// sum saturates at the 64-bit limits. A JSON value that is not an array gives 0.
Cents sumCents(const nlohmann::json& values);
Cents sumCents(const std::vector<nlohmann::json>& values);
Cents sumCents(std::initializer_list<nlohmann::json> values);

} // namespace vx::money
