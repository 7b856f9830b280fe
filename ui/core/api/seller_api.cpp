/*
 * Turns the seller's account operations into HTTP requests under "/sellers", sent through the
 * client that api() returns. Each function picks the verb and path, puts ids into the path with
 * fillPath(), and hands back the client's task without looking at the answer or the error. Records
 * from the caller go out as the body, while small bodies are built here as one JSON object.
 * Filters go through filtered() and parameters built here through queried(). Nothing is kept
 * between calls, so an order such as sending a code before verifying it is up to the caller.
 */
#include "ui/core/api/seller_api.h"

#include "ui/core/api/operation_support.h"

namespace vx::api::sellerAPI {

using namespace detail;
using ui::Task;

namespace {
// 30,000 ms is 30 s, applied to the two lookups searchDomains() and quoteDomain().
// purchaseDomain() sets no limit of its own.
constexpr ui::Millis kDomainSearchLimitMs = 30000;
}

Task<Response> getProfile() {
  return api().get("/sellers/me");
}
Task<Response> updateProfile(const Json& record) {
  return api().put("/sellers/me", record);
}
Task<Response> getDashboard() {
  return api().get("/sellers/me/dashboard");
}
Task<Response> sendChangeEmailCode(std::string_view newEmail) {
  // The nested braces make an object, not an array: nlohmann::json reads a list of pairs that each
  // start with a string as keys and values. The view's text is copied into the JSON value.
  return api().post("/sellers/me/change-email/send-code", json{{"new_email", newEmail}});
}
Task<Response> verifyChangeEmail(std::string_view newEmail, std::string_view code) {
  // The address is sent again beside the code because this layer does not remember it, so the
  // caller has to keep what it gave sendChangeEmailCode().
  return api().post("/sellers/me/change-email/verify",
                    json{{"new_email", newEmail}, {"code", code}});
}

Task<Response> getLocations() {
  return api().get("/sellers/me/locations");
}
Task<Response> addLocation(const Json& record) {
  return api().post("/sellers/me/locations", record);
}
Task<Response> updateLocation(std::string_view id, const Json& record) {
  return api().put(fillPath("/sellers/me/locations/{}", {id}), record);
}
Task<Response> deleteLocation(std::string_view id) {
  return api().delete_(fillPath("/sellers/me/locations/{}", {id}));
}

Task<Response> getPayoutSettings() {
  return api().get("/sellers/me/payout-settings");
}
Task<Response> updatePayoutSettings(const Json& record) {
  return api().put("/sellers/me/payout-settings", record);
}
Task<Response> deletePayoutSettings(std::string_view password) {
  // The password travels in the body of the DELETE, so it does not become part of the URL.
  return api().delete_("/sellers/me/payout-settings", json{{"password", password}});
}
Task<Response> verifyPayoutPassword(std::string_view password) {
  return api().post("/sellers/me/payout/verify-password", json{{"password", password}});
}
Task<Response> listPayoutBanks(std::optional<std::string> type) {
  QueryParams query;
  // Only the optional is tested: without a type the parameter is left out altogether, but an empty
  // string would still be sent as a type.
  if (type) query.emplace_back("type", *type);
  // This path has no "/me" part, unlike the others in this namespace, so building them all from
  // one "/sellers/me" prefix would break it.
  return api().get("/sellers/payout/banks", queried(std::move(query)));
}

Task<Response> getKYC() {
  return api().get("/sellers/me/kyc");
}
Task<Response> submitKYC(const Json& record) {
  return api().post("/sellers/me/kyc/submit", record);
}

Task<Response> getFinanceSummary() {
  return api().get("/sellers/me/finance/summary");
}
Task<Response> getFinanceReports(const Json& filters) {
  return api().get("/sellers/me/finance/reports", filtered(filters));
}
Task<Response> exportFinanceReports(const Json& filters) {
  // value() throws on JSON that is not an object, so is_object() has to come first. A missing
  // format yields null, which does not equal "csv". The match is exact: "csv" selects Text, while
  // "CSV", "pdf" or no format selects Binary.
  const bool csv = filters.is_object() && filters.value("format", json()) == "csv";
  // filtered() gets the filters whole, with format still among them; the flag above only decides
  // how the answer's body is read.
  RequestOptions options = filtered(filters);
  options.responseType = csv ? ResponseType::Text : ResponseType::Binary;
  return api().get("/sellers/me/finance/reports/export", std::move(options));
}
Task<Response> getFinancePreferences() {
  return api().get("/sellers/me/finance/preferences");
}
Task<Response> updateFinancePreferences(const Json& record) {
  return api().patch("/sellers/me/finance/preferences", record);
}
Task<Response> getTransactions(const Json& filters) {
  return api().get("/sellers/me/transactions", filtered(filters));
}
Task<Response> exportTransactions(const Json& filters) {
  // Text applies whatever the filters say, unlike exportFinanceReports(), where the format
  // decides.
  return api().get("/sellers/me/transactions/export",
                   filtered(filters).withResponseType(ResponseType::Text));
}

Task<Response> registerPushToken(const PushTokenRegistration& r) {
  // All four keys are sent even when a field was not set; its value is then an empty string.
  return api().post("/sellers/me/push-tokens", json{{"token", r.token},
                                                    {"platform", r.platform},
                                                    {"device_model", r.deviceModel},
                                                    {"provider", r.provider}});
}
Task<Response> deletePushToken(std::string_view token) {
  // The real path contains the token. In the log path {token} is literal text, so the value is not
  // in the path given for logging. A change of route has to be made in both strings.
  return api().delete_(fillPath("/sellers/me/push-tokens/{}", {token}),
                       RequestOptions().withLogPath("/sellers/me/push-tokens/{token}"));
}

Task<Response> getAnalytics(const Json& filters) {
  return api().get("/sellers/me/analytics", filtered(filters));
}
Task<Response> getMarketing(const Json& filters) {
  return api().get("/sellers/me/marketing", filtered(filters));
}

Task<Response> listPrograms() {
  return api().get("/sellers/me/programs");
}
Task<Response> createProgram(const Json& record) {
  return api().post("/sellers/me/programs", record);
}
Task<Response> getProgram(std::string_view id) {
  return api().get(fillPath("/sellers/me/programs/{}", {id}));
}
Task<Response> updateProgram(std::string_view id, const Json& record) {
  return api().put(fillPath("/sellers/me/programs/{}", {id}), record);
}
Task<Response> listPromoters(std::string_view id) {
  return api().get(fillPath("/sellers/me/programs/{}/promoters", {id}));
}
Task<Response> invitePromoter(std::string_view id, const Json& record) {
  return api().post(fillPath("/sellers/me/programs/{}/promoters", {id}), record);
}
Task<Response> suggestedPromoters(std::string_view id) {
  return api().get(fillPath("/sellers/me/programs/{}/suggested-promoters", {id}));
}
Task<Response> updatePromoterStatus(std::string_view id, std::string_view promoterId,
                                    std::string_view status) {
  // The ids must be listed in the order of the placeholders; both are string views, so swapping
  // them would still compile. Ids "7" and "42" give /sellers/me/programs/7/promoters/42.
  return api().patch(fillPath("/sellers/me/programs/{}/promoters/{}", {id, promoterId}),
                     json{{"status", status}});
}
Task<Response> listProgramLedger(std::string_view id) {
  return api().get(fillPath("/sellers/me/programs/{}/ledger", {id}));
}
Task<Response> getPromoterDebt() {
  // "debt" stands where getProgram() puts an id, as "summary" does below, so getProgram("debt")
  // would ask for this same path.
  return api().get("/sellers/me/programs/debt");
}
Task<Response> initPromoterDebtDeposit(std::optional<std::int64_t> amountCents) {
  // An absent amount is sent as 0 and cannot be told from an explicit 0: nullopt gives
  // {"amount_cents": 0}, and 2500 gives {"amount_cents": 2500}.
  return api().post("/sellers/me/programs/debt/deposit",
                    json{{"amount_cents", amountCents.value_or(0)}});
}
Task<Response> verifyPromoterDebtDeposit(std::string_view reference) {
  return api().post("/sellers/me/programs/debt/deposit/verify", json{{"reference", reference}});
}
Task<Response> getProgramsSummary() {
  return api().get("/sellers/me/programs/summary");
}

Task<Response> getDomains() {
  return api().get("/sellers/me/domains");
}
Task<Response> addDomain(const Json& record) {
  return api().post("/sellers/me/domains", record);
}
Task<Response> verifyDomain(std::string_view id) {
  return api().post(fillPath("/sellers/me/domains/{}/verify", {id}));
}
Task<Response> setPrimaryDomain(std::string_view id) {
  return api().put(fillPath("/sellers/me/domains/{}/primary", {id}));
}
Task<Response> deleteDomain(std::string_view id) {
  return api().delete_(fillPath("/sellers/me/domains/{}", {id}));
}
Task<Response> searchDomains(std::string_view q, int years) {
  // Query values are text, so the number is converted: "shop" for 2 years becomes q = "shop" and
  // years = "2". The range of years is not checked here.
  QueryParams query{{"q", std::string(q)}, {"years", std::to_string(years)}};
  return api().get("/sellers/me/domains/search",
                   queried(std::move(query)).withTimeout(kDomainSearchLimitMs));
}
Task<Response> quoteDomain(std::string_view domain, int years) {
  QueryParams query{{"domain", std::string(domain)}, {"years", std::to_string(years)}};
  return api().get("/sellers/me/domains/quote",
                   queried(std::move(query)).withTimeout(kDomainSearchLimitMs));
}
Task<Response> purchaseDomain(const Json& record) {
  return api().post("/sellers/me/domains/purchase", record);
}
Task<Response> listDomainPurchases() {
  return api().get("/sellers/me/domains/purchases");
}
Task<Response> setDomainAutoRenew(std::string_view id, bool autoRenew) {
  // The flag goes out as a JSON boolean, so this one route switches renewal both on and off.
  return api().put(fillPath("/sellers/me/domains/purchases/{}/auto-renew", {id}),
                   json{{"auto_renew", autoRenew}});
}
Task<Response> renewDomainNow(std::string_view id) {
  return api().post(fillPath("/sellers/me/domains/purchases/{}/renew-now", {id}));
}
Task<Response> cancelDomainPurchase(std::string_view id) {
  return api().delete_(fillPath("/sellers/me/domains/purchases/{}", {id}));
}
Task<Response> verifyDomainPurchase(std::string_view id, std::string_view reference) {
  // Not the route of verifyDomain(): this one lies under "/purchases/" and carries a reference in
  // its body.
  return api().post(fillPath("/sellers/me/domains/purchases/{}/verify", {id}),
                    json{{"reference", reference}});
}

} // namespace vx::api::sellerAPI
