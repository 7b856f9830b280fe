#pragma once

#include <string>
#include <string_view>

namespace vx::sandbox {

class Core;

// The demo shop: a Nairobi corner store with two branches, a catalogue of 40 products (some with
// variants), customers, staff, suppliers, vouchers and a few orders. Ids are fixed (seedId) so
// that tests can name records; times are relative to the sandbox clock at seeding.
namespace demo {
inline constexpr const char* kOwnerEmail = "njeri@kilimani-corner.example";
inline constexpr const char* kCashierEmail = "brian@kilimani-corner.example";
inline constexpr const char* kManagerEmail = "aisha@kilimani-corner.example";
std::string sellerId();
std::string locationId(int n); // 1: Kilimani Shop (default), 2: Westlands Kiosk
std::string productId(int n);  // 1..40
std::string variantId(int product, int n);
std::string customerId(int n); // 1..8
std::string staffId(int n);    // 1: cashier, 2: manager
} // namespace demo

// The EAN-13 code of twelve digits followed by their check digit.
std::string ean13(std::string_view twelveDigits);

void seedDemoShop(Core& core);
void seedCatalogue(Core& core, const std::string& sellerId);
// Gives the demo accounts this run's password (the configured one, else a random one).
void resetDemoPasswords(Core& core);

} // namespace vx::sandbox
