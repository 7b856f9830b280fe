/*
 * Drives one signed-in seller through the HTTP interface to check which orders can be marked paid
 * and which can be deleted.
 */
#include "sandbox/sandbox_test_support.h"

#include <gmock/gmock.h>

namespace vx::sandbox {
namespace {

using testing::bodyOf;
using testing::Harness;
using testing::json;

const std::string kPendingOnline = "665007000000000000000004"; // #1004, unpaid
const std::string kCancelled = "665007000000000000000007";
const std::string kDraft = "665007000000000000000008";

TEST(OrderActions, MarkPaidIssuesTheReceiptAndOnlyDraftsAreDeleted) {
  Harness h;
  std::string token = h.signIn();
  auto paid = h.post("/orders/" + kPendingOnline + "/mark-paid", json::object(), token);
  ASSERT_EQ(paid->status, 200) << paid->body;
  json order = bodyOf(paid)["order"];
  EXPECT_EQ(order["payment"]["status"], "paid");
  EXPECT_EQ(order["etims_sync_status"], "pending");
  EXPECT_EQ(order["timeline"].back()["type"], "paid");
  // The order is paid by now, so a repeated request must be refused rather than accepted twice.
  EXPECT_EQ(h.post("/orders/" + kPendingOnline + "/mark-paid", json::object(), token)->status, 400);
  // The move to synced is expected from due work on the harness clock, so time is advanced before
  // that work runs.
  h.clock.advance(5000);
  h.sandbox.runDueWork();
  EXPECT_EQ(bodyOf(h.get("/orders/" + kPendingOnline, token))["order"]["etims_sync_status"],
            "synced");

  EXPECT_EQ(h.post("/orders/" + kCancelled + "/mark-paid", json::object(), token)->status, 400);
  // Refused because this order is not a draft.
  EXPECT_EQ(h.del("/orders/" + kPendingOnline, token)->status, 400);
  EXPECT_EQ(h.del("/orders/" + kDraft, token)->status, 200);
  EXPECT_EQ(h.get("/orders/" + kDraft, token)->status, 404);
}

} // namespace
} // namespace vx::sandbox
