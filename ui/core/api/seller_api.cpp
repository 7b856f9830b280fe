#include "ui/core/api/seller_api.h"

#include "ui/core/api/operation_support.h"

namespace vx::api::sellerAPI {

using namespace detail;
using ui::Task;

namespace {
constexpr ui::Millis kDomainSearchLimitMs = 30000;
}

Task<ApiResponse> getProfile() {
  return api().get("/sellers/me");
}
Task<ApiResponse> updateProfile(const Json& record) {
  return api().put("/sellers/me", record);
}
Task<ApiResponse> getDashboard() {
  return api().get("/sellers/me/dashboard");
}
Task<ApiResponse> sendChangeEmailCode(std::string_view newEmail) {
  return api().post("/sellers/me/change-email/send-code", json{{"new_email", newEmail}});
}
Task<ApiResponse> verifyChangeEmail(std::string_view newEmail, std::string_view code) {
  return api().post("/sellers/me/change-email/verify",
                    json{{"new_email", newEmail}, {"code", code}});
}

Task<ApiResponse> getLocations() {
  return api().get("/sellers/me/locations");
}
Task<ApiResponse> addLocation(const Json& record) {
  return api().post("/sellers/me/locations", record);
}
Task<ApiResponse> updateLocation(std::string_view id, const Json& record) {
  return api().put(fillPath("/sellers/me/locations/{}", {id}), record);
}
Task<ApiResponse> deleteLocation(std::string_view id) {
  return api().delete_(fillPath("/sellers/me/locations/{}", {id}));
}

Task<ApiResponse> getPayoutSettings() {
  return api().get("/sellers/me/payout-settings");
}
Task<ApiResponse> updatePayoutSettings(const Json& record) {
  return api().put("/sellers/me/payout-settings", record);
}
Task<ApiResponse> deletePayoutSettings(std::string_view password) {
  return api().delete_("/sellers/me/payout-settings", json{{"password", password}});
}
Task<ApiResponse> verifyPayoutPassword(std::string_view password) {
  return api().post("/sellers/me/payout/verify-password", json{{"password", password}});
}
Task<ApiResponse> listPayoutBanks(std::optional<std::string> type) {
  QueryParams query;
  if (type) query.emplace_back("type", *type);
  return api().get("/sellers/payout/banks", queried(std::move(query)));
}

Task<ApiResponse> getKYC() {
  return api().get("/sellers/me/kyc");
}
Task<ApiResponse> submitKYC(const Json& record) {
  return api().post("/sellers/me/kyc/submit", record);
}

Task<ApiResponse> getFinanceSummary() {
  return api().get("/sellers/me/finance/summary");
}
Task<ApiResponse> getFinanceReports(const Json& filters) {
  return api().get("/sellers/me/finance/reports", filtered(filters));
}
Task<ApiResponse> exportFinanceReports(const Json& filters) {
  const bool csv = filters.is_object() && filters.value("format", json()) == "csv";
  RequestOptions options = filtered(filters);
  options.responseType = csv ? ResponseType::Text : ResponseType::Binary;
  return api().get("/sellers/me/finance/reports/export", std::move(options));
}
Task<ApiResponse> getFinancePreferences() {
  return api().get("/sellers/me/finance/preferences");
}
Task<ApiResponse> updateFinancePreferences(const Json& record) {
  return api().patch("/sellers/me/finance/preferences", record);
}
Task<ApiResponse> getTransactions(const Json& filters) {
  return api().get("/sellers/me/transactions", filtered(filters));
}
Task<ApiResponse> exportTransactions(const Json& filters) {
  return api().get("/sellers/me/transactions/export",
                   filtered(filters).withResponseType(ResponseType::Text));
}

Task<ApiResponse> registerPushToken(const PushTokenRegistration& r) {
  return api().post("/sellers/me/push-tokens", json{{"token", r.token},
                                                    {"platform", r.platform},
                                                    {"device_model", r.deviceModel},
                                                    {"provider", r.provider}});
}
Task<ApiResponse> deletePushToken(std::string_view token) {
  return api().delete_(fillPath("/sellers/me/push-tokens/{}", {token}),
                       RequestOptions().withLogPath("/sellers/me/push-tokens/{token}"));
}

Task<ApiResponse> getAnalytics(const Json& filters) {
  return api().get("/sellers/me/analytics", filtered(filters));
}
Task<ApiResponse> getMarketing(const Json& filters) {
  return api().get("/sellers/me/marketing", filtered(filters));
}

Task<ApiResponse> listPrograms() {
  return api().get("/sellers/me/programs");
}
Task<ApiResponse> createProgram(const Json& record) {
  return api().post("/sellers/me/programs", record);
}
Task<ApiResponse> getProgram(std::string_view id) {
  return api().get(fillPath("/sellers/me/programs/{}", {id}));
}
Task<ApiResponse> updateProgram(std::string_view id, const Json& record) {
  return api().put(fillPath("/sellers/me/programs/{}", {id}), record);
}
Task<ApiResponse> listPromoters(std::string_view id) {
  return api().get(fillPath("/sellers/me/programs/{}/promoters", {id}));
}
Task<ApiResponse> invitePromoter(std::string_view id, const Json& record) {
  return api().post(fillPath("/sellers/me/programs/{}/promoters", {id}), record);
}
Task<ApiResponse> suggestedPromoters(std::string_view id) {
  return api().get(fillPath("/sellers/me/programs/{}/suggested-promoters", {id}));
}
Task<ApiResponse> updatePromoterStatus(std::string_view id, std::string_view promoterId,
                                       std::string_view status) {
  return api().patch(fillPath("/sellers/me/programs/{}/promoters/{}", {id, promoterId}),
                     json{{"status", status}});
}
Task<ApiResponse> listProgramLedger(std::string_view id) {
  return api().get(fillPath("/sellers/me/programs/{}/ledger", {id}));
}
Task<ApiResponse> getPromoterDebt() {
  return api().get("/sellers/me/programs/debt");
}
Task<ApiResponse> initPromoterDebtDeposit(std::optional<std::int64_t> amountCents) {
  return api().post("/sellers/me/programs/debt/deposit",
                    json{{"amount_cents", amountCents.value_or(0)}});
}
Task<ApiResponse> verifyPromoterDebtDeposit(std::string_view reference) {
  return api().post("/sellers/me/programs/debt/deposit/verify", json{{"reference", reference}});
}
Task<ApiResponse> getProgramsSummary() {
  return api().get("/sellers/me/programs/summary");
}

Task<ApiResponse> getDomains() {
  return api().get("/sellers/me/domains");
}
Task<ApiResponse> addDomain(const Json& record) {
  return api().post("/sellers/me/domains", record);
}
Task<ApiResponse> verifyDomain(std::string_view id) {
  return api().post(fillPath("/sellers/me/domains/{}/verify", {id}));
}
Task<ApiResponse> setPrimaryDomain(std::string_view id) {
  return api().put(fillPath("/sellers/me/domains/{}/primary", {id}));
}
Task<ApiResponse> deleteDomain(std::string_view id) {
  return api().delete_(fillPath("/sellers/me/domains/{}", {id}));
}
Task<ApiResponse> searchDomains(std::string_view q, int years) {
  QueryParams query{{"q", std::string(q)}, {"years", std::to_string(years)}};
  return api().get("/sellers/me/domains/search",
                   queried(std::move(query)).withTimeout(kDomainSearchLimitMs));
}
Task<ApiResponse> quoteDomain(std::string_view domain, int years) {
  QueryParams query{{"domain", std::string(domain)}, {"years", std::to_string(years)}};
  return api().get("/sellers/me/domains/quote",
                   queried(std::move(query)).withTimeout(kDomainSearchLimitMs));
}
Task<ApiResponse> purchaseDomain(const Json& record) {
  return api().post("/sellers/me/domains/purchase", record);
}
Task<ApiResponse> listDomainPurchases() {
  return api().get("/sellers/me/domains/purchases");
}
Task<ApiResponse> setDomainAutoRenew(std::string_view id, bool autoRenew) {
  return api().put(fillPath("/sellers/me/domains/purchases/{}/auto-renew", {id}),
                   json{{"auto_renew", autoRenew}});
}
Task<ApiResponse> renewDomainNow(std::string_view id) {
  return api().post(fillPath("/sellers/me/domains/purchases/{}/renew-now", {id}));
}
Task<ApiResponse> cancelDomainPurchase(std::string_view id) {
  return api().delete_(fillPath("/sellers/me/domains/purchases/{}", {id}));
}
Task<ApiResponse> verifyDomainPurchase(std::string_view id, std::string_view reference) {
  return api().post(fillPath("/sellers/me/domains/purchases/{}/verify", {id}),
                    json{{"reference", reference}});
}

} // namespace vx::api::sellerAPI
