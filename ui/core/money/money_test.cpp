#include "ui/core/money/money.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>

namespace vx::money {
namespace {

using nlohmann::json;

constexpr double kMoneyNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kMoneyInf = std::numeric_limits<double>::infinity();

// The display texts put a no-break space (U+00A0, bytes C2 A0) after the symbol.
std::string withNbsp(std::string text) {
  for (auto at = text.find(' '); at != std::string::npos; at = text.find(' ', at + 2))
    text.replace(at, 1, "\xC2\xA0");
  return text;
}

TEST(ToCents, RoundsTheBinaryProductWithTiesToEven) {
  struct Case {
    double units;
    Cents cents;
  };
  const Case cases[] = {
      {1.005, 100},   // 100 * 1.005 is just below 100.5
      {0.125, 12},    // exact tie, 12 is even
      {0.135, 14},    // exact tie, 13 is odd
      {10.555, 1056}, // exact tie
      {-0.125, -12},  // ties go to the even cent below zero too
      {-0.005, 0},    // -0.5: floor -1 is odd
      {0.015, 2},     // 1.5
      {19.99, 1999},  // product just below 1999
      {-19.99, -1999}, {2.675, 268},     {0, 0},
      {-0.0, 0},       {1234.5, 123450}, {90071992547409.91, 9007199254740991}, // 2^53 - 1 cents
      {kMoneyNaN, 0},  {kMoneyInf, 0},   {-kMoneyInf, 0},
      {1e17, 0}, // cents beyond 64 bits
      {-1e300, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(toCents(c.units), c.cents) << "units " << c.units;
}

TEST(ToCents, TakesOnlyJsonNumbers) {
  EXPECT_EQ(toCents(json(19.99)), 1999);
  EXPECT_EQ(toCents(json(15)), 1500);
  EXPECT_EQ(toCents(json("12.5")), 0);
  EXPECT_EQ(toCents(json(nullptr)), 0);
  EXPECT_EQ(toCents(json(true)), 0);
}

TEST(RoundShillings, SendsHalvesUpWhereToCentsSendsThemToTheEvenCent) {
  // Amounts that are exact halves of a cent in binary, where the two roundings part, and amounts
  // where they agree.
  struct Case {
    double units;
    double shillings; // roundShillings
    Cents cents;      // toCents
  };
  const Case cases[] = {
      {0.125, 0.13, 12},    {0.625, 0.63, 62}, {10.125, 10.13, 1012}, {-0.125, -0.12, -12},
      {-0.375, -0.37, -38}, {0.375, 0.38, 38}, {1.005, 1.0, 100},     {19.99, 19.99, 1999},
      {2.5, 2.5, 250},      {0, 0, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(roundShillings(c.units), c.shillings) << c.units;
    EXPECT_EQ(toCents(c.units), c.cents) << c.units;
  }
  EXPECT_EQ(roundShillings(std::numeric_limits<double>::infinity()), 0);
  EXPECT_EQ(roundShillings(std::nan("")), 0);
  EXPECT_EQ(roundWholeShillings(4.5), 5);
  EXPECT_EQ(roundWholeShillings(-4.5), -4);
  EXPECT_EQ(roundWholeShillings(1.4999), 1);
}

TEST(FromCents, DividesWithoutRounding) {
  EXPECT_EQ(fromCents(123450), 1234.5);
  EXPECT_EQ(fromCents(-5), -0.05);
  EXPECT_EQ(fromCents(1), 0.01);
  EXPECT_EQ(toCents(fromCents(1999)), 1999);
}

TEST(ParseInput, ReadsWhatIsLeftAfterDroppingOtherCharacters) {
  struct Case {
    std::string text;
    Cents cents;
  };
  const Case cases[] = {
      {"KSh 1,234.50", 123450},
      {"Ksh 1,234.50", 123450},
      {"1234", 123400},
      {"-12.345", -1234}, // tie goes to the even cent
      {".5", 50},
      {"5.", 500},
      {"-.5", -50},
      {"007.10", 710},
      {"1e3", 1300}, // the letter is dropped before reading
      {"1.2.3", 0},
      {"12-3", 0},
      {"--5", 0},
      {"-", 0},
      {".", 0},
      {"-.", 0},
      {"abc", 0},
      {"", 0},
      {"   ", 0},
      {"\xE2\x88\x92"
       "5",
       500},                       // a Unicode minus is not a minus
      {"99999999999999999999", 0}, // no 64-bit cents for it
      {std::string(400, '9'), 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(parseInput(c.text), c.cents) << "text \"" << c.text << '"';
}

TEST(CentsToDecimal, GivesPlainTextWithTwoDecimals) {
  struct Case {
    Cents cents;
    const char* text;
  };
  const Case cases[] = {
      {5, "0.05"},
      {-250, "-2.50"},
      {123450, "1234.50"},
      {0, "0.00"},
      {-5, "-0.05"},
      {100, "1.00"},
      {std::numeric_limits<Cents>::min(), "-92233720368547758.08"},
      {std::numeric_limits<Cents>::max(), "92233720368547758.07"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(centsToDecimal(c.cents), c.text) << "cents " << c.cents;
}

TEST(FormatKES, PutsNoBreakSpaceAfterTheSymbol) {
  EXPECT_EQ(formatKES(123450), "Ksh\xC2\xA0"
                               "1,234.50");
}

TEST(FormatKES, ShowsDecimalsOnlyWhenThereAreCents) {
  struct Case {
    Cents cents;
    FormatKesOptions options;
    const char* text;
  };
  const Case cases[] = {
      {123450, {}, "Ksh 1,234.50"},
      {123400, {}, "Ksh 1,234"},
      {5, {}, "Ksh 0.05"},
      {0, {}, "Ksh 0"},
      {-123450, {}, "-Ksh 1,234.50"},
      {199, {}, "Ksh 1.99"},
      {200, {}, "Ksh 2"},
      {123456789012, {}, "Ksh 1,234,567,890.12"},
      {9007199254740991, {}, "Ksh 90,071,992,547,409.91"}, // exact beyond double's decimals
      {100, {.showPositiveSign = true}, "+Ksh 1"},
      {-50, {.showPositiveSign = true}, "-Ksh 0.50"},
      {0, {.showPositiveSign = true}, "Ksh 0"},
      {150, {.minimumFractionDigits = 2}, "Ksh 1.50"},
      {100, {.minimumFractionDigits = 2}, "Ksh 1.00"},
      {-100, {.minimumFractionDigits = 2}, "-Ksh 1.00"},
      {150, {.minimumFractionDigits = 0}, "Ksh 1.5"},
      {150, {.maximumFractionDigits = 0}, "Ksh 2"}, // halves away from zero, as displayed
      {155, {.maximumFractionDigits = 1}, "Ksh 1.6"},
      {150, {.minimumFractionDigits = 3}, "Ksh 1.500"}, // the maximum follows the minimum
      {150, {.minimumFractionDigits = 3, .maximumFractionDigits = 1}, "Ksh 1.500"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(formatKES(c.cents, c.options), withNbsp(c.text)) << "cents " << c.cents;
}

TEST(FormatKES, TakesTheSymbolOfOtherCurrencies) {
  struct Case {
    const char* currency;
    const char* text;
  };
  const Case cases[] = {
      {"USD", "US$1,234.50"},
      {"usd", "US$1,234.50"},
      {"EUR", "\xE2\x82\xAC"
              "1,234.50"},
      {"KES", "Ksh 1,234.50"},
      {"", "Ksh 1,234.50"},      // no currency given
      {" KES ", "Ksh 1,234.50"}, // stray spaces in a record
      {"XYZ", "XYZ 1,234.50"},   // well-formed, no locale data
      {"K1", "K1 1,234.50"},     // malformed: keeps its text
      {"SHILLINGS", "SHILLINGS 1,234.50"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(formatKES(123450, {.currency = c.currency}), withNbsp(c.text))
        << "currency \"" << c.currency << '"';
  EXPECT_EQ(formatKES(-5, {.currency = "K1"}), withNbsp("-K1 0.05"));
}

TEST(FormatKES, TreatsComputedAndJsonValues) {
  EXPECT_EQ(formatKES(150.0), withNbsp("Ksh 1.50"));
  EXPECT_EQ(formatKES(12.5), withNbsp("Ksh 0.13")); // a fraction of a cent rounds half up
  EXPECT_EQ(formatKES(-0.0), withNbsp("Ksh 0"));
  EXPECT_EQ(formatKES(kMoneyNaN), withNbsp("Ksh 0"));
  EXPECT_EQ(formatKES(kMoneyInf, {.showPositiveSign = true}), withNbsp("Ksh 0"));
  EXPECT_EQ(formatKES(12.5, {.showPositiveSign = true}), withNbsp("+Ksh 0.13"));

  EXPECT_EQ(formatKES(json(123450)), withNbsp("Ksh 1,234.50"));
  EXPECT_EQ(formatKES(json(-250)), withNbsp("-Ksh 2.50"));
  EXPECT_EQ(formatKES(json(200.0)), withNbsp("Ksh 2"));
  EXPECT_EQ(formatKES(json(nullptr)), withNbsp("Ksh 0"));
  EXPECT_EQ(formatKES(json("1500")), withNbsp("Ksh 0"));
  EXPECT_EQ(formatKES(json(150), {.minimumFractionDigits = 2}), withNbsp("Ksh 1.50"));
  const json record = {{"amount_cents", 9900}, {"currency", "USD"}};
  EXPECT_EQ(formatKES(record["amount_cents"], {.currency = record["currency"]}), "US$99");
}

TEST(FormatPrice, FormatsDecimalUnitsThroughCents) {
  EXPECT_EQ(formatPrice(1234.5), withNbsp("Ksh 1,234.50"));
  EXPECT_EQ(formatPrice(1500), withNbsp("Ksh 1,500"));
  EXPECT_EQ(formatPrice(1.005), withNbsp("Ksh 1")); // toCents gives 100
  EXPECT_EQ(formatPrice(19.99, "USD"), "US$19.99");
  EXPECT_EQ(formatPrice(kMoneyNaN), withNbsp("Ksh 0"));
  EXPECT_EQ(formatPrice(json(350.25)), withNbsp("Ksh 350.25"));
  EXPECT_EQ(formatPrice(json(nullptr)), withNbsp("Ksh 0"));
  EXPECT_EQ(formatPrice(json("350")), withNbsp("Ksh 0"));
}

TEST(IsCents, AcceptsOnlyFiniteWholeNumbers) {
  struct Case {
    json value;
    bool cents;
  };
  const Case cases[] = {
      {12, true},
      {-12, true},
      {12.0, true},
      {0, true},
      {std::uint64_t{1} << 63, true},
      {12.5, false},
      {"12", false},
      {nullptr, false},
      {true, false},
      {kMoneyNaN, false},
      {kMoneyInf, false},
      {json::array({12}), false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(isCents(c.value), c.cents) << c.value.dump();
}

TEST(SumCents, AddsTheFiniteNumbersOnly) {
  struct Case {
    json values;
    Cents sum;
  };
  const Case cases[] = {
      {json::array({100, nullptr, 250}), 350},
      {json::array(), 0},
      {json::array({"100", true, kMoneyNaN, kMoneyInf, json::object()}), 0},
      {json::array({-100, 250}), 150},
      // Added as they are, then rounded once (halves to the even cent).
      {json::array({0.5, 0.5}), 1},
      {json::array({12.5, 13.5}), 26},
      {json::array({0.4, 0.4, 0.4}), 1},
      {json::array({0.5}), 0},
      {json::array({1.5}), 2},
      {json::array({100, 0.25, 0.25}), 100},
      {json::array({101, 0.25, 0.25}), 102},
      {json::array({-0.5, -0.5}), -1},
      {json::array({-0.3, 0.3, 7}), 7},
      {json::array({0.1, 0.2, 0.3, 0.4}), 1},
      {json::array({1e300, 0.75, -1e300, 5}), 6},
      {json::array({std::numeric_limits<Cents>::max(), 1}), std::numeric_limits<Cents>::max()},
      {json::array({std::numeric_limits<Cents>::max(), 1, -1}), std::numeric_limits<Cents>::max()},
      {json::array({std::numeric_limits<Cents>::min(), -1}), std::numeric_limits<Cents>::min()},
      {json::array({1e300, -1e300, 5}), 5},
      {json(350), 0}, // not a list
      {json(nullptr), 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(sumCents(c.values), c.sum) << c.values.dump();

  const std::vector<json> values = {100, nullptr, 250};
  EXPECT_EQ(sumCents(values), 350);
  json order = {{"subtotal_cents", 1000}, {"discount_cents", -150}};
  EXPECT_EQ(sumCents({order["subtotal_cents"], order["discount_cents"], order["tip_cents"]}), 850);
}

} // namespace
} // namespace vx::money
