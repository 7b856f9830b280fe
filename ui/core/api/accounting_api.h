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
ui::Task<ApiResponse> setup();
ui::Task<ApiResponse> initialize(std::string_view booksStartDate);
ui::Task<ApiResponse> updateStartDate(std::string_view booksStartDate);
ui::Task<ApiResponse> categories();
ui::Task<ApiResponse> accounts();
ui::Task<ApiResponse> createAccount(const Json& record);
// Statement files go as multipart forms, 60 s limit.
ui::Task<ApiResponse> previewStatement(std::string_view accountKey, MultipartForm form);
ui::Task<ApiResponse> importStatement(std::string_view accountKey, MultipartForm form);
ui::Task<ApiResponse> statementImports(std::string_view accountKey);
ui::Task<ApiResponse> statementFile(std::string_view accountKey,
                                    std::string_view importId); // bytes
ui::Task<ApiResponse> statementTransactions(std::string_view accountKey,
                                            const Json& filters = Json::object());
ui::Task<ApiResponse> statementMatches(std::string_view accountKey, std::string_view id);
ui::Task<ApiResponse> matchStatement(std::string_view accountKey, std::string_view id,
                                     std::string_view journalEntryId);
ui::Task<ApiResponse> categorizeStatement(std::string_view accountKey, std::string_view id,
                                          const Json& record);
ui::Task<ApiResponse> expenses(const Json& filters = Json::object());
ui::Task<ApiResponse> expense(std::string_view id);
ui::Task<ApiResponse> createExpense(const Json& record);
ui::Task<ApiResponse> approve(std::string_view id);
ui::Task<ApiResponse> reject(std::string_view id, std::string_view reason);
ui::Task<ApiResponse> uploadReceipt(MultipartForm form); // 60 s limit; `receipt`
ui::Task<ApiResponse> receiptURL(std::string_view id);
} // namespace accountingAPI

} // namespace vx::api
