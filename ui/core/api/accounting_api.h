#pragma once

#include "ui/core/api/api_response.h"
#include "ui/core/api/http_body.h"
#include "ui/runtime/task.h"

#include <nlohmann/json.hpp>
#include <string_view>

namespace vx::api {

// Bookkeeping: the books' setup, money accounts, statement imports and matching, expenses and
// their receipts. Every path lies under "/sellers/me/accounting"; every id is encoded.
namespace accountingAPI {
using Json = nlohmann::json;
ui::Task<Response> setup();
ui::Task<Response> initialize(std::string_view booksStartDate);
ui::Task<Response> updateStartDate(std::string_view booksStartDate);
ui::Task<Response> categories();
ui::Task<Response> accounts();
ui::Task<Response> createAccount(const Json& record);
// Statement files go as multipart forms, 60 s limit.
ui::Task<Response> previewStatement(std::string_view accountKey, MultipartForm form);
ui::Task<Response> importStatement(std::string_view accountKey, MultipartForm form);
ui::Task<Response> statementImports(std::string_view accountKey);
ui::Task<Response> statementFile(std::string_view accountKey,
                                 std::string_view importId); // bytes
ui::Task<Response> statementTransactions(std::string_view accountKey,
                                         const Json& filters = Json::object());
ui::Task<Response> statementMatches(std::string_view accountKey, std::string_view id);
ui::Task<Response> matchStatement(std::string_view accountKey, std::string_view id,
                                  std::string_view journalEntryId);
ui::Task<Response> categorizeStatement(std::string_view accountKey, std::string_view id,
                                       const Json& record);
ui::Task<Response> expenses(const Json& filters = Json::object());
ui::Task<Response> expense(std::string_view id);
ui::Task<Response> createExpense(const Json& record);
ui::Task<Response> approve(std::string_view id);
ui::Task<Response> reject(std::string_view id, std::string_view reason);
ui::Task<Response> uploadReceipt(MultipartForm form); // 60 s limit; `receipt`
ui::Task<Response> receiptURL(std::string_view id);
} // namespace accountingAPI

} // namespace vx::api
