#pragma once

// Shared by this folder's screen tests: the signed-in fixture with the app's routes, and the
// till's own ways to find tiles, modes and cart lines.

#include "sandbox/seed.h"
#include "testing/signed_in_fixture.h"
#include "ui/app/routes.h"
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

class PosFixture : public ::vx::testing::SignedInFixture {
protected:
  PosFixture() : SignedInFixture(app::defineRoutes) {}

  // The owner signs in; the first pull brings the shop's products, customers and orders.
  void signIn() {
    SignedInFixture::signIn();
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
};

} // namespace vx::pos::testing
