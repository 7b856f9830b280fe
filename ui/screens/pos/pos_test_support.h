#pragma once

// Shared by this folder's screen tests: the whole interface (the app's routes, a profile of its
// own, a token vault in memory) on the virtual clock, signed in as the demo owner against an
// in-process sandbox on 127.0.0.1, with the demo shop pulled into the synced tables.

#include "sandbox/sandbox_test_support.h"
#include "sandbox/seed.h"
#include "ui/core/session/session_test_support.h"
#include "ui/core/sync/sync.h"

#include <gtest/gtest.h>
#include <string>

namespace vx::pos::testing {

namespace sb = vx::sandbox;
using nlohmann::json;

inline bool has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// The EAN-13 of a demo product, and of one of its variants.
inline std::string productBarcode(int product) {
  return sb::ean13(fmt::format("6161234{:05}", product));
}
inline std::string variantBarcode(int product, int variant) {
  return sb::ean13(fmt::format("6161235{:03}{:02}", product, variant));
}

class PosFixture : public ::testing::Test {
protected:
  PosFixture() : run(profile, sandbox.sandbox.url()), h(run.harness) {}
  ~PosFixture() override { sync::stopSync(); }

  // The owner signs in; the first pull brings the shop's products, customers and orders.
  void signIn() {
    json session = sandbox.signInSession(sb::demo::kOwnerEmail);
    ASSERT_TRUE(session.contains("token")) << session;
    token = session["token"];
    run.startUp();
    h.settle();
    session::testing::runTask(h, run.store().completeLogin(session["token"], session["seller"]));
    for (int i = 0; i < 20 && sync::readTable("products").size() < 40; ++i)
      h.settle();
    ASSERT_EQ(sync::readTable("products").size(), 40u);
  }

  // Tall enough by default for every demo tile to be in the windowed grid's view.
  void openTill(int width = 1280, int height = 2400) {
    h.open("/pos", width, height);
    h.settle(); // branches and collections
  }

  // The tile of a demo product.
  ::vx::testing::Locator tile(int product) {
    return h.bySelector("button", "data-product", sb::demo::productId(product));
  }
  // A button of the till's rail or bottom bar ("Sell", "Orders", "Customers").
  ::vx::testing::Locator modeButton(const std::string& mode) {
    return h.bySelector("button", "data-mode", mode);
  }
  std::string cartText() { return h.byTestId("cart").text(); }
  // The cart's lines as "title · variant · quantity" in cart order.
  std::vector<std::string> cartLines() {
    std::vector<std::string> out;
    auto lines = h.byTestId("cart-line");
    for (std::size_t i = 0; i < lines.count(); ++i)
      out.push_back(lines.nth(i).text());
    return out;
  }

  sb::testing::Harness sandbox; // first: it outlives the interface that talks to it
  session::testing::Profile profile;
  session::testing::AppRun run;
  ::vx::testing::ScreenHarness& h;
  std::string token;
};

} // namespace vx::pos::testing
