#include "testing/screen_harness.h"
#include "ui/runtime/screen.h"
#include "ui/scanning/barcode_scanner.h"

#include <gtest/gtest.h>
#include <regex>

namespace vx::scanning {
namespace {

using nlohmann::json;
using testing::ScreenHarness;

// A till-like screen: the wedge is on only while "Sell" is shown, and each render hands the
// scanner a new closure.
class Till final : public ui::Screen {
public:
  html::Node render() override {
    using namespace html;
    return div(
        useBarcodeScanner(scanner_, selling_,
                          [this, seen = renames_](const std::string& c) {
                            log_ += std::to_string(seen) + ":" + c + ";";
                          }),
        button(selling_ ? "Show orders" : "Show sell", onClick([this] { selling_ = !selling_; })),
        button("Rename", onClick([this] { ++renames_; })), p("Scans: " + log_));
  }

private:
  BarcodeScannerState scanner_;
  bool selling_ = true;
  int renames_ = 0; // what the closure of each render knows
  std::string log_;
};

void routes(ui::RouteTable& table) {
  table.add("till", [](const ui::RouteMatch&) { return std::make_unique<Till>(); });
}

TEST(BarcodeScanner, DeclaresTheWedgeThresholdsToThePage) {
  ScreenHarness h(routes);
  h.open("/till");
  auto listener = h.bySelector("div", "data-barcode-scanner");
  ASSERT_EQ(listener.count(), 1u);
  json config = json::parse(listener.attr("data-scan-config"));
  EXPECT_EQ(config["maxAvgMs"], 55);
  EXPECT_EQ(config["maxGapMs"], 200);
  EXPECT_EQ(config["minLength"], 3);
  EXPECT_EQ(config["endKeys"], json::array({"Enter", "Tab"}));
}

TEST(BarcodeScanner, CallsTheNewestHandlerAndStopsListeningWhenDisabled) {
  ScreenHarness h(routes);
  h.open("/till");
  h.scan("6161234567890");
  h.button("Rename").click(); // a new closure, in a render that shows nothing new
  h.scan("ABC123");
  EXPECT_TRUE(h.sees("Scans: 0:6161234567890;1:ABC123;"));

  // The listener's id as the page has it, for a scan sent before the page saw it go.
  std::smatch id;
  const std::string html = h.view().lastRender()->at("html");
  ASSERT_TRUE(std::regex_search(html, id, std::regex("data-on-scan=\"([^\"]+)\"")));
  h.button("Show orders").click();
  EXPECT_FALSE(h.bySelector("div", "data-barcode-scanner").exists());
  h.view().pageSend(
      {{"t", "event"}, {"n", 100}, {"h", id[1].str()}, {"type", "scan"}, {"value", "999999"}});
  h.idle();
  EXPECT_FALSE(h.sees("999999"));

  h.button("Show sell").click();
  h.scan("42424242");
  EXPECT_TRUE(h.sees("Scans: 0:6161234567890;1:ABC123;1:42424242;"));
}

} // namespace
} // namespace vx::scanning
