/*
 * Checks the printer test page byte for byte at one fixed instant, against an expected stream
 * built from named commands.
 */
#include "ui/printing/receipt/receipt_test_support.h"
#include "ui/printing/receipt/test_page.h"

#include <gtest/gtest.h>

namespace vx::printing {
namespace {

TEST(TestPage, PrintsTheTitleAndTheTimeThenCuts) {
  // 2025-12-15T11:03:09.500Z: 14:03:09 in Nairobi.
  const auto bytes = testPageBytes(1765796589500);
  escpos_test::Expect want;
  want.init()
      .centre()
      .big()
      .boldOn()
      .line("Vendrix POS test")
      .boldOff()
      .normal()
      .text("Printer OK - 15/12/2025, 14:03:09")
      .bytes({10, 10, 10})
      .cut();
  // The readable listing shows where a mismatch lies, but text "<27>" and byte 27 look alike in
  // it, so the raw bytes are compared too.
  EXPECT_EQ(escpos_test::describe(bytes), escpos_test::describe(want.get()));
  EXPECT_EQ(bytes, want.get());
}

} // namespace
} // namespace vx::printing
