/*
 * Declares the seller's backend operations as free functions, each standing for one request and
 * returning a ui::Task<Response>. A caller awaits the task and tests the Response before use: when
 * false it holds error(), otherwise the answer is in its data, as mediaAPI::upload() in
 * storefront_api.cpp shows. Ids, codes and passwords come in as string views, and JSON as const
 * references. Default arguments stand only here, so a changed default needs no change in the
 * definitions.
 */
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
  // This constructor keeps the struct from being an aggregate, so it cannot be filled from a
  // braced list of values. Create it empty and assign the fields by name, which also avoids mixing
  // up four strings in a row.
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

ui::Task<Response> getProfile(); // the seller record itself
ui::Task<Response> updateProfile(const Json& record);
ui::Task<Response> getDashboard();
ui::Task<Response> sendChangeEmailCode(std::string_view newEmail);
ui::Task<Response> verifyChangeEmail(std::string_view newEmail, std::string_view code);

ui::Task<Response> getLocations();
ui::Task<Response> addLocation(const Json& record);
ui::Task<Response> updateLocation(std::string_view id, const Json& record);
ui::Task<Response> deleteLocation(std::string_view id);

ui::Task<Response> getPayoutSettings();
ui::Task<Response> updatePayoutSettings(const Json& record);
ui::Task<Response> deletePayoutSettings(std::string_view password);
ui::Task<Response> verifyPayoutPassword(std::string_view password);
// Without a type the request carries no type parameter at all.
ui::Task<Response> listPayoutBanks(std::optional<std::string> type = std::nullopt);

ui::Task<Response> getKYC();
ui::Task<Response> submitKYC(const Json& record);

ui::Task<Response> getFinanceSummary();
// Called without arguments this passes an empty object, so no filters. exportFinanceReports()
// below has no such default; given an empty object it finds no format and asks for bytes.
ui::Task<Response> getFinanceReports(const Json& filters = Json::object());
// A text body when filters["format"] is "csv", else bytes.
ui::Task<Response> exportFinanceReports(const Json& filters);
ui::Task<Response> getFinancePreferences();
ui::Task<Response> updateFinancePreferences(const Json& record);
ui::Task<Response> getTransactions(const Json& filters = Json::object());
ui::Task<Response> exportTransactions(const Json& filters = Json::object()); // text body

ui::Task<Response> registerPushToken(const PushTokenRegistration& registration);
// Takes the token text itself, which becomes part of the request path.
ui::Task<Response> deletePushToken(std::string_view token);

ui::Task<Response> getAnalytics(const Json& filters = Json::object());
ui::Task<Response> getMarketing(const Json& filters = Json::object());

ui::Task<Response> listPrograms();
ui::Task<Response> createProgram(const Json& record);
ui::Task<Response> getProgram(std::string_view id);
ui::Task<Response> updateProgram(std::string_view id, const Json& record);
ui::Task<Response> listPromoters(std::string_view id);
ui::Task<Response> invitePromoter(std::string_view id, const Json& record);
ui::Task<Response> suggestedPromoters(std::string_view id);
ui::Task<Response> updatePromoterStatus(std::string_view id, std::string_view promoterId,
                                        std::string_view status);
ui::Task<Response> listProgramLedger(std::string_view id);
ui::Task<Response> getPromoterDebt();
// There is no default, so a caller without an amount passes std::nullopt, and the request then
// carries 0. The unit is cents: 12.50 is passed as 1250.
ui::Task<Response> initPromoterDebtDeposit(std::optional<std::int64_t> amountCents);
ui::Task<Response> verifyPromoterDebtDeposit(std::string_view reference);
ui::Task<Response> getProgramsSummary();

ui::Task<Response> getDomains();
ui::Task<Response> addDomain(const Json& record);
ui::Task<Response> verifyDomain(std::string_view id);
ui::Task<Response> setPrimaryDomain(std::string_view id);
ui::Task<Response> deleteDomain(std::string_view id);
// Left out, years is still sent, as "1".
ui::Task<Response> searchDomains(std::string_view q, int years = 1);    // 30 s limit
ui::Task<Response> quoteDomain(std::string_view domain, int years = 1); // 30 s limit
ui::Task<Response> purchaseDomain(const Json& record);
ui::Task<Response> listDomainPurchases();
// From here on id fills the place after "/domains/purchases/", while verifyDomain(),
// setPrimaryDomain() and deleteDomain() put theirs straight after "/domains/". The two groups
// address different resources.
ui::Task<Response> setDomainAutoRenew(std::string_view id, bool autoRenew);
ui::Task<Response> renewDomainNow(std::string_view id);
ui::Task<Response> cancelDomainPurchase(std::string_view id);
ui::Task<Response> verifyDomainPurchase(std::string_view id, std::string_view reference);
} // namespace sellerAPI

} // namespace vx::api
