#pragma once

// The small text pieces every document is made of: amounts, dates, addresses.

#include "ui/core/money/intl.h"
#include "ui/runtime/html.h"

#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>

namespace vx::documents {

// HTML-escaped text (the builder escapes by itself; this is for text that leaves as a string).
std::string esc(std::string_view text);

// An amount in decimal units in the en-KE currency format, without forced decimals:
// money(1500) is "Ksh 1,500", money(1234.5) "Ksh 1,234.5", money(-200) "-Ksh 200" (the space is a
// no-break space). An empty currency is KES; a code the formatter refuses gives the code, a space
// and the amount rounded to a whole number.
std::string money(double value, std::string_view currency = "KES");

// "15 Dec 2025" (day always two digits); empty for empty or unreadable input.
std::string formatDate(std::string_view iso);
std::string formatDate(money::EpochMillis ms);

// An address record as lines: the name (full_name, else first and last name), address line 1
// and 2, "city, state, postal code", country, phone, and "KRA PIN: " with the tax_id, each in its
// own div when present. No address or no lines: a muted em dash.
html::Node addressBlock(const nlohmann::json& address);

struct SellerAddressFlags {
  bool includeName = true;
  bool includeAddress = true;
  bool includeContact = true;
};
// The store's name, the first location's address and "city, country", the business e-mail
// (else e-mail) and phone, as the flags allow, and "KRA PIN: " with the store's tax_id whenever
// it has one.
html::Node sellerAddress(const nlohmann::json& store, SellerAddressFlags flags = {});

} // namespace vx::documents
