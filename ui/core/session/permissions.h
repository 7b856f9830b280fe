#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace vx::session {

// What a staff member may do. The owner holds every key implicitly; a staff member exactly the
// keys in the staff record's `permissions`.
struct PermissionInfo {
  std::string_view key;
  std::string_view label;
  std::string_view description;
};

inline constexpr std::string_view kManageOrders = "manage_orders";
inline constexpr std::string_view kManageInventory = "manage_inventory";
inline constexpr std::string_view kViewCustomers = "view_customers";
inline constexpr std::string_view kViewAnalytics = "view_analytics";
inline constexpr std::string_view kManagePayouts = "manage_payouts";
inline constexpr std::string_view kRecordExpenses = "record_expenses";
inline constexpr std::string_view kViewAccounting = "view_accounting";
inline constexpr std::string_view kManageSettings = "manage_settings";
inline constexpr std::string_view kManageStaff = "manage_staff";

inline constexpr std::array<PermissionInfo, 9> PERMISSIONS{{
    {kManageOrders, "Manage orders", "Process sales, use POS, and update order status"},
    {kManageInventory, "Manage inventory", "Add/edit products and update stock levels"},
    {kViewCustomers, "View customers", "See buyer details and contact info"},
    {kViewAnalytics, "View analytics", "See total sales, revenue charts, and store balances"},
    {kManagePayouts, "Manage payouts", "Initiate withdrawals to M-Pesa or bank"},
    {kRecordExpenses, "Record expenses",
     "Log already-made Cash/M-Pesa payments; larger expenses require owner review"},
    {kViewAccounting, "View Finances records",
     "See business expense records and recorded money-account balances"},
    {kManageSettings, "Manage settings", "Edit store details, WhatsApp links, shipping zones"},
    {kManageStaff, "Manage staff", "Invite, edit, or revoke other team members"},
}};

bool isPermissionKey(std::string_view key);

// Presets offered when the owner invites or edits a staff member. The role is stored with the
// staff member; only the permissions decide access.
struct RoleInfo {
  std::string_view key;
  std::string_view label;
  std::vector<std::string_view> permissions; // "custom": none preset
};

const std::vector<RoleInfo>& roles();
// The preset keys of a role (empty for "custom" and for an unknown role).
std::vector<std::string> rolePermissions(std::string_view role);
// "Manager" for "manager"; an unknown role is shown as it is.
std::string roleLabel(std::string_view role);

} // namespace vx::session
