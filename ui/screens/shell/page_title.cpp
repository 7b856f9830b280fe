#include "ui/screens/shell/page_title.h"

#include "ui/runtime/app.h"
#include "ui/screens/shell/navigation.h"

#include <array>
#include <utility>
#include <vector>

namespace vx::shell {

namespace {

using Entry = std::pair<std::string_view, std::string_view>;

constexpr std::array kExact{
    Entry{"/", "Home"},
    Entry{"/login", "Log in"},
    Entry{"/register", "Create account"},
    Entry{"/forgot-password", "Forgot password"},
    Entry{"/reset-password", "Reset password"},
    Entry{"/orders", "Orders"},
    Entry{"/products", "Products"},
    Entry{"/customers", "Customers"},
    Entry{"/finance", "Finances"},
    Entry{"/account", "Account"},
    Entry{"/inventory", "Inventory"},
    Entry{"/drafts", "Draft orders"},
    Entry{"/abandoned-checkouts", "Abandoned checkouts"},
    Entry{"/create-order", "Create order"},
    Entry{"/collections", "Collections"},
    Entry{"/collections/new", "New collection"},
    Entry{"/customers/new", "New customer"},
    Entry{"/product/add", "Add product"},
    Entry{"/product/import", "Import products"},
    Entry{"/discounts", "Discounts"},
    Entry{"/discounts/new", "New discount"},
    Entry{"/vouchers", "Vouchers"},
    Entry{"/vouchers/new", "New voucher"},
    Entry{"/gift-cards", "Gift cards"},
    Entry{"/gift-cards/new", "New gift card"},
    Entry{"/price-lists", "Price lists"},
    Entry{"/price-lists/new", "New price list"},
    Entry{"/purchase-orders", "Purchase orders"},
    Entry{"/purchase-orders/new", "New purchase order"},
    Entry{"/suppliers", "Suppliers"},
    Entry{"/transfers", "Transfers"},
    Entry{"/transfers/new", "New transfer"},
    Entry{"/finance/transactions", "Transactions"},
    Entry{"/finance/expenses", "Expenses"},
    Entry{"/finance/expenses/new", "Record expense"},
    Entry{"/finance/settings", "Expenses"},
    Entry{"/finance/accounts", "Accounts & statements"},
    Entry{"/analytics", "Analytics overview"},
    Entry{"/analytics/sales", "Sales analytics"},
    Entry{"/analytics/traffic", "Traffic analytics"},
    Entry{"/analytics/behavior", "Customer behavior"},
    Entry{"/analytics/live", "Live visitors"},
    Entry{"/marketing", "Marketing overview"},
    Entry{"/marketing/promotions", "Promotions"},
    Entry{"/marketing/share-links", "Share links"},
    Entry{"/marketing/programs", "Programs"},
    Entry{"/marketing/programs/new", "New program"},
    Entry{"/marketing/programs/edit", "Edit program"},
    Entry{"/online-store/themes", "Themes"},
    Entry{"/online-store/files", "Files"},
    Entry{"/online-store/pages", "Pages"},
    Entry{"/online-store/pages/new", "New page"},
    Entry{"/online-store/navigation", "Navigation"},
    Entry{"/online-store/preferences", "Store preferences"},
    Entry{"/settings", "Settings"},
    Entry{"/settings/general", "General settings"},
    Entry{"/settings/users", "Users & permissions"},
    Entry{"/settings/payments", "Payments"},
    Entry{"/settings/payments/payout", "Payout method"},
    Entry{"/settings/checkout", "Checkout settings"},
    Entry{"/settings/customers", "Customer settings"},
    Entry{"/settings/shipping", "Shipping & delivery"},
    Entry{"/settings/locations", "Locations"},
    Entry{"/settings/channels", "Channels & integrations"},
    Entry{"/settings/domains", "Domains"},
    Entry{"/settings/policies", "Policies"},
};

// "*" stands for one path word.
constexpr std::array kPatterns{
    Entry{"/finance/accounts/*", "Account statements"},
    Entry{"/finance/expenses/*", "Expense record"},
    Entry{"/product/*", "Product"},
    Entry{"/collections/*", "Collection"},
    Entry{"/customers/segments/*", "Customer segment"},
    Entry{"/customers/*", "Customer"},
    Entry{"/order/*", "Order"},
    Entry{"/discounts/*", "Discount"},
    Entry{"/vouchers/*", "Voucher"},
    Entry{"/gift-cards/*", "Gift card"},
    Entry{"/price-lists/*", "Price list"},
    Entry{"/purchase-orders/*", "Purchase order"},
    Entry{"/suppliers/*", "Supplier"},
    Entry{"/transfers/*", "Transfer"},
    Entry{"/online-store/pages/*", "Edit page"},
    Entry{"/online-store/navigation/*", "Edit menu"},
    Entry{"/online-store/themes/*/customize", "Customize theme"},
    Entry{"/po/*", "Purchase order"},
    Entry{"/invite/*", "Join store"},
};

std::vector<std::string> words(std::string_view path) {
  std::vector<std::string> out;
  std::string current;
  for (char c : path) {
    if (c == '/') {
      if (!current.empty()) out.push_back(current);
      current.clear();
    } else {
      current += c;
    }
  }
  if (!current.empty()) out.push_back(current);
  return out;
}

bool matchesPattern(const std::vector<std::string>& path, std::string_view pattern) {
  auto parts = words(pattern);
  if (parts.size() != path.size()) return false;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (parts[i] != "*" && parts[i] != path[i]) return false;
  }
  return true;
}

} // namespace

std::string pageTitleFor(std::string_view path) {
  // pathSegments drops the query, route groups and a trailing "index"; empty words (a trailing
  // or doubled slash) never appear.
  path = path.substr(0, path.find_first_of("?#"));
  const auto parts = pathSegments(path);
  std::string normal;
  for (const auto& p : parts)
    normal += "/" + p;
  if (normal.empty()) normal = "/";
  for (const auto& [exact, title] : kExact) {
    if (normal == exact) return std::string(title);
  }
  for (const auto& [pattern, title] : kPatterns) {
    if (matchesPattern(parts, pattern)) return std::string(title);
  }
  return "";
}

std::string documentTitleFor(std::string_view path) {
  std::string title = pageTitleFor(path);
  return title.empty() ? std::string("Vendrix Seller") : title + " · Vendrix Seller";
}

void installPageTitle(ui::App& app) {
  app.setTitleProvider([](const ui::RouteMatch& match) { return documentTitleFor(match.path); });
}

} // namespace vx::shell
