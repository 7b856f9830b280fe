/*
 * Runs every row of the three operation tables through the fixture and compares the last request
 * the backend saw with the row. The token is set once, so each request must carry it.
 */
#include "ui/core/api/operation_table.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace vx::api {
namespace {

using namespace vx::api::testing;

using OperationsTest = ApiFixture;

TEST_F(OperationsTest, EveryOperationSendsItsMethodPathAndKeys) {
  token = "tok";
  std::vector<Operation> table = accountOperations();
  for (auto part : {commerceOperations(), storeOperations()})
    table.insert(table.end(), part.begin(), part.end());
  for (const auto& op : table) {
    SCOPED_TRACE(op.name);
    // Forgets the previous row's requests, so that the count and last() below speak of this row
    // alone.
    backend.clear();
    auto out = run(op.call());
    ASSERT_FALSE(out.error) << messageOf(out.error);
    // One request each; duplicate() reads the list first and is judged by its second.
    ASSERT_EQ(backend.count(), std::string_view(op.name) == "priceListAPI.duplicate" ? 2u : 1u);
    auto sent = backend.last();
    EXPECT_EQ(sent.method, op.method);
    EXPECT_EQ(sent.target, op.target);
    EXPECT_EQ(sent.header("Authorization"), "Bearer tok");
    if (op.body == kMultipart) {
      // Only the prefix is compared, because a multipart header also carries a boundary.
      EXPECT_THAT(sent.header("Content-Type"), ::testing::StartsWith("multipart/form-data"));
      EXPECT_EQ(sent.files.count("file"), 1u);
    } else if (op.body.is_null()) {
      EXPECT_EQ(sent.body, "");
    } else {
      EXPECT_EQ(Json::parse(sent.body, nullptr, false), op.body) << sent.body;
    }
  }
}

} // namespace
} // namespace vx::api
