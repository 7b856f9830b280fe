#pragma once

// Reading the synced product and customer rows the way the till needs them.

#include "ui/core/records/customer_record.h"
#include "ui/core/records/product_record.h"
#include "ui/runtime/record_text.h"
#include "ui/screens/pos/cart_types.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vx::pos {

// False when `status` (default "active"), compared without regard to case, is "draft",
// "archived" or "suspended".
bool sellable(const nlohmann::json& product);
// The `url` of the `thumbnail`, else of the first image.
std::optional<std::string> productImage(const nlohmann::json& product);
// The variants whose `is_active` is not false, in order.
std::vector<nlohmann::json> activeVariants(const nlohmann::json& product);

// `stock` when it is a number.
std::optional<double> stockOf(const nlohmann::json& row);
// A stock that is a number at or below 0.
bool isOutOfStock(const nlohmann::json& row);
// The price of a variant, else of the product, else 0.
double priceOf(const records::Product& product, const records::ProductVariant* variant);
double priceOf(const nlohmann::json& product, const nlohmann::json* variant);

// The cart line for a product (and a variant of it).
CartLine lineFor(const records::Product& product, const records::ProductVariant* variant,
                 int quantity = 1);
CartLine lineFor(const nlohmann::json& product, const nlohmann::json* variant, int quantity = 1);

// `first_name` and `last_name` joined, else `name`, else `email`, else `phone`, else "Unnamed".
std::string customerDisplayName(const nlohmann::json& customer);
// The customer attached to a sale from a customer row.
SaleCustomer saleCustomerOf(const records::Customer& customer);
SaleCustomer saleCustomerOf(const nlohmann::json& customer);

// ASCII upper case (codes, KRA PINs, headings).
std::string upperAscii(std::string_view text);

// The buyer's KRA PIN: trimmed and upper-cased, the letter A or P, nine digits, one capital letter.
std::string normalizeKraPin(std::string_view pin);
bool isValidKraPin(std::string_view normalizedPin);

} // namespace vx::pos
