/*
 * Turns each bookkeeping operation into one request on the shared requester and hands back its
 * task, without looking at the response. Paths come from books(); a body is a small JSON object
 * built here, the caller's record or a multipart form. None of the functions is a coroutine:
 * string views are copied into the path or body before the call returns, so callers need not keep
 * them alive while awaiting.
 */
#include "ui/core/api/accounting_api.h"

#include "ui/core/api/operation_support.h"

namespace vx::api::accountingAPI {

using namespace detail;
using ui::Task;

namespace {

// In milliseconds. Given to the three form uploads; the other calls, the statement download
// included, set no limit of their own.
constexpr ui::Millis kFileLimitMs = 60000;

// Fills each {} from values in order, so books("/expenses/{}/approve", {"7"}) gives
// "/sellers/me/accounting/expenses/7/approve". The pattern needs its leading slash, as nothing is
// put between the prefix and it.
std::string books(std::string_view pattern, std::initializer_list<std::string_view> values = {}) {
  return "/sellers/me/accounting" + fillPath(pattern, values);
}

} // namespace

Task<Response> setup() {
  return api().get(books("/setup"));
}
Task<Response> initialize(std::string_view booksStartDate) {
  return api().post(books("/setup"), json{{"books_start_date", booksStartDate}});
}
// Sends the same body as initialize(), but as a PATCH to /settings where that one POSTs to /setup.
Task<Response> updateStartDate(std::string_view booksStartDate) {
  return api().patch(books("/settings"), json{{"books_start_date", booksStartDate}});
}
Task<Response> categories() {
  return api().get(books("/categories"));
}
Task<Response> accounts() {
  return api().get(books("/money-accounts"));
}
Task<Response> createAccount(const Json& record) {
  return api().post(books("/money-accounts"), record);
}
Task<Response> previewStatement(std::string_view accountKey, MultipartForm form) {
  return api().post(books("/money-accounts/{}/statements/preview", {accountKey}),
                    HttpBody::multipart(std::move(form)), limit(kFileLimitMs));
}
// The form is moved into the request, so a preview followed by an import needs a form for each
// call.
Task<Response> importStatement(std::string_view accountKey, MultipartForm form) {
  return api().post(books("/money-accounts/{}/statements", {accountKey}),
                    HttpBody::multipart(std::move(form)), limit(kFileLimitMs));
}
Task<Response> statementImports(std::string_view accountKey) {
  return api().get(books("/money-accounts/{}/statements", {accountKey}));
}
// Both ids are string views, so swapping them still compiles and only changes the path.
Task<Response> statementFile(std::string_view accountKey, std::string_view importId) {
  return api().get(books("/money-accounts/{}/statements/{}/file", {accountKey, importId}),
                   expecting(ResponseType::Binary));
}
Task<Response> statementTransactions(std::string_view accountKey, const Json& filters) {
  return api().get(books("/money-accounts/{}/statement-transactions", {accountKey}),
                   filtered(filters));
}
Task<Response> statementMatches(std::string_view accountKey, std::string_view id) {
  return api().get(books("/money-accounts/{}/statement-transactions/{}/matches", {accountKey, id}));
}
Task<Response> matchStatement(std::string_view accountKey, std::string_view id,
                              std::string_view journalEntryId) {
  return api().post(books("/money-accounts/{}/statement-transactions/{}/match", {accountKey, id}),
                    json{{"journal_entry_id", journalEntryId}});
}
Task<Response> categorizeStatement(std::string_view accountKey, std::string_view id,
                                   const Json& record) {
  return api().post(
      books("/money-accounts/{}/statement-transactions/{}/categorize", {accountKey, id}), record);
}
Task<Response> expenses(const Json& filters) {
  return api().get(books("/expenses"), filtered(filters));
}
Task<Response> expense(std::string_view id) {
  return api().get(books("/expenses/{}", {id}));
}
Task<Response> createExpense(const Json& record) {
  return api().post(books("/expenses"), record);
}
Task<Response> approve(std::string_view id) {
  return api().post(books("/expenses/{}/approve", {id}));
}
Task<Response> reject(std::string_view id, std::string_view reason) {
  return api().post(books("/expenses/{}/reject", {id}), json{{"reason", reason}});
}
Task<Response> uploadReceipt(MultipartForm form) {
  return api().post(books("/receipts"), HttpBody::multipart(std::move(form)), limit(kFileLimitMs));
}
// Unlike statementFile(), asks for no binary response.
Task<Response> receiptURL(std::string_view id) {
  return api().get(books("/receipts/{}", {id}));
}

} // namespace vx::api::accountingAPI
