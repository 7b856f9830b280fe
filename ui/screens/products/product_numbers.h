#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

// How the product forms read and write the numbers a person types: prices, counts, weights.
namespace vx::products {

// Decimal text as typed: blanks around it and the thousands separator "," are ignored;
// anything else unreadable counts as 0 ("1,250.50" -> 1250.5, "abc" -> 0).
double readAmount(std::string_view text);
// A whole count: the digits of the text, a fraction cut off ("7", " 12 ", "3.9" -> 3); 0 when
// unreadable or negative.
long long readCount(std::string_view text);

// A number as the form shows it: a stored 0 or a missing value is an empty field.
std::string amountText(const nlohmann::json& value);
// A price field's text for a stored amount in shillings: two decimals ("1800.00", "499.50");
// a zero or missing amount is an empty field.
std::string priceFieldText(const nlohmann::json& value);
// The shortest text that reads back as the same number ("907.184", "12").
std::string numberText(double value);

enum class WeightUnit { Kilograms, Grams, Pounds, Ounces };
inline constexpr WeightUnit kWeightUnits[] = {WeightUnit::Kilograms, WeightUnit::Grams,
                                              WeightUnit::Pounds, WeightUnit::Ounces};
std::string_view weightUnitName(WeightUnit unit); // "kg", "g", "lb", "oz"
std::optional<WeightUnit> weightUnitNamed(std::string_view name);
// Weights are stored in grams: kg x 1000, lb x 453.592, oz x 28.3495. Rounded to 0.1 mg, so a
// conversion never stores binary noise (2 lb is 907.184 g, not 907.1840000000001).
double gramsFrom(double value, WeightUnit unit);

// The "<p>% off" badge: only when both prices are set and compare-at is higher; rounded to the
// nearest whole percent.
std::optional<int> percentOff(double price, double compareAt);

} // namespace vx::products
