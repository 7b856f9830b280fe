#pragma once

#include "ui/core/api/api_response.h"
#include "ui/runtime/task.h"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace vx::api {

// A device's push registration (the desktop registers none today; kept for the protocol).
struct PushTokenRegistration {
  PushTokenRegistration() {}
  std::string token;
  std::string platform;
  std::string deviceModel;
  std::string provider;
};

// The business: profile, locations, payouts, verification, finance, programmes, domains.
// `record` is the caller's record and `filters` the caller's filters, passed unchanged.
namespace sellerAPI {
using Json = nlohmann::json;

ui::Task<ApiResponse> getProfile(); // the seller record itself
ui::Task<ApiResponse> updateProfile(const Json& record);
ui::Task<ApiResponse> getDashboard();
ui::Task<ApiResponse> sendChangeEmailCode(std::string_view newEmail);
ui::Task<ApiResponse> verifyChangeEmail(std::string_view newEmail, std::string_view code);

ui::Task<ApiResponse> getLocations();
ui::Task<ApiResponse> addLocation(const Json& record);
ui::Task<ApiResponse> updateLocation(std::string_view id, const Json& record);
ui::Task<ApiResponse> deleteLocation(std::string_view id);

ui::Task<ApiResponse> getPayoutSettings();
ui::Task<ApiResponse> updatePayoutSettings(const Json& record);
ui::Task<ApiResponse> deletePayoutSettings(std::string_view password);
ui::Task<ApiResponse> verifyPayoutPassword(std::string_view password);
ui::Task<ApiResponse> listPayoutBanks(std::optional<std::string> type = std::nullopt);

ui::Task<ApiResponse> getKYC();
ui::Task<ApiResponse> submitKYC(const Json& record);

ui::Task<ApiResponse> getFinanceSummary();
ui::Task<ApiResponse> getFinanceReports(const Json& filters = Json::object());
// A text body when filters["format"] is "csv", else bytes.
ui::Task<ApiResponse> exportFinanceReports(const Json& filters);
ui::Task<ApiResponse> getFinancePreferences();
ui::Task<ApiResponse> updateFinancePreferences(const Json& record);
ui::Task<ApiResponse> getTransactions(const Json& filters = Json::object());
ui::Task<ApiResponse> exportTransactions(const Json& filters = Json::object()); // text body

ui::Task<ApiResponse> registerPushToken(const PushTokenRegistration& registration);
ui::Task<ApiResponse> deletePushToken(std::string_view token);

ui::Task<ApiResponse> getAnalytics(const Json& filters = Json::object());
ui::Task<ApiResponse> getMarketing(const Json& filters = Json::object());

ui::Task<ApiResponse> listPrograms();
ui::Task<ApiResponse> createProgram(const Json& record);
ui::Task<ApiResponse> getProgram(std::string_view id);
ui::Task<ApiResponse> updateProgram(std::string_view id, const Json& record);
ui::Task<ApiResponse> listPromoters(std::string_view id);
ui::Task<ApiResponse> invitePromoter(std::string_view id, const Json& record);
ui::Task<ApiResponse> suggestedPromoters(std::string_view id);
ui::Task<ApiResponse> updatePromoterStatus(std::string_view id, std::string_view promoterId,
                                           std::string_view status);
ui::Task<ApiResponse> listProgramLedger(std::string_view id);
ui::Task<ApiResponse> getPromoterDebt();
ui::Task<ApiResponse> initPromoterDebtDeposit(std::optional<std::int64_t> amountCents);
ui::Task<ApiResponse> verifyPromoterDebtDeposit(std::string_view reference);
ui::Task<ApiResponse> getProgramsSummary();

ui::Task<ApiResponse> getDomains();
ui::Task<ApiResponse> addDomain(const Json& record);
ui::Task<ApiResponse> verifyDomain(std::string_view id);
ui::Task<ApiResponse> setPrimaryDomain(std::string_view id);
ui::Task<ApiResponse> deleteDomain(std::string_view id);
ui::Task<ApiResponse> searchDomains(std::string_view q, int years = 1);    // 30 s limit
ui::Task<ApiResponse> quoteDomain(std::string_view domain, int years = 1); // 30 s limit
ui::Task<ApiResponse> purchaseDomain(const Json& record);
ui::Task<ApiResponse> listDomainPurchases();
ui::Task<ApiResponse> setDomainAutoRenew(std::string_view id, bool autoRenew);
ui::Task<ApiResponse> renewDomainNow(std::string_view id);
ui::Task<ApiResponse> cancelDomainPurchase(std::string_view id);
ui::Task<ApiResponse> verifyDomainPurchase(std::string_view id, std::string_view reference);
} // namespace sellerAPI

} // namespace vx::api
