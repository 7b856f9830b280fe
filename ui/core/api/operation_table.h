#pragma once

// Test-only: the backend protocol as a table, one row per operation, with what must go over the
// wire. The rows are split by area over operation_table_*_test.cpp; operations_test.cpp runs them.

#include "ui/core/api/api.h"
#include "ui/core/api/api_test_fixture.h"

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace vx::api::testing {

using Json = nlohmann::json;

inline constexpr const char* kId = "65a1b2c3d4e5f6a7b8c9d0e1";
inline constexpr const char* kId2 = "65a1b2c3d4e5f6a7b8c9d0e2";
inline const Json kRecord = {{"name", "Kikoy"}, {"price", 1250.5}};
inline const Json kFilters = {{"page", 2}, {"status", "paid"}};
inline const std::string kFilterQuery = "?page=2&status=paid";
inline const Json kMultipart = "multipart"; // marks rows whose body is a form with a "file" part

struct Operation {
  const char* name;
  std::function<ui::Task<void>()> call;
  const char* method;
  std::string target; // encoded path and query, after the host
  Json body;          // null: no body; kMultipart; otherwise the exact JSON sent
};

// "/api/v1" followed by the pattern with "{id}" and "{id2}" filled in.
std::string id(std::string_view pattern);
MultipartForm csvForm();
UploadFile picture();
Registration registration();
PushTokenRegistration pushToken();

// Sign-in, the business, lookups, staff and notifications.
std::vector<Operation> accountOperations();
// Catalogue, sales, customers and marketing.
std::vector<Operation> commerceOperations();
// Online store, documents, bookkeeping and the assistant.
std::vector<Operation> storeOperations();

} // namespace vx::api::testing
