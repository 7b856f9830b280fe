/*
 * Feeds barcodes from a keyboard wedge and from the camera into one lookup over a small catalogue
 * held in memory. A wedge scan is appended to the list of scans and then looked up; a camera
 * result replaces the last one and is looked up only if a code came back. The lookup sets the
 * result line and plays a success or error sound. The page prints all of this as text beside a
 * click counter and a search field.
 */
#include "ui/screens/dev/scanning_dev_screens.h"

#include "ui/runtime/screen.h"
#include "ui/scanning/barcode_scanner.h"
#include "ui/scanning/camera_scanner_modal.h"
#include "ui/scanning/find_by_code.h"
#include "ui/scanning/scan_sounds.h"

#include <nlohmann/json.hpp>

namespace vx::screens {

using namespace html;
using nlohmann::json;

namespace {

// Covers a product with its own barcode, a product whose variants carry them (one is inactive),
// and a variant with only a SKU.
std::vector<json> fixtureCatalogue() {
  return json::parse(R"([
    {"_id": "p-unga", "title": "Unga 2kg", "barcode": "6161000000011", "sku": "UNGA-2KG"},
    {"_id": "p-soda", "title": "Soda", "variants": [
      {"_id": "v-can", "name": "Can", "barcode": "6161234567890", "sku": "SODA-CAN", "is_active": true},
      {"_id": "v-old", "name": "Glass", "barcode": "6161000000035", "is_active": false}]},
    {"_id": "p-tee", "title": "T-shirt", "variants": [
      {"_id": "v-blue", "name": "Blue / L", "sku": "ABC123", "is_active": true}]}
  ])")
      .get<std::vector<json>>();
}

class ScannerBench final : public ui::Screen {
public:
  Node render() override {
    std::string scans;
    // Keeps the order of arrival and any duplicates: two scans of ABC123 read "ABC123,ABC123".
    for (const auto& s : scans_)
      scans += (scans.empty() ? "" : ",") + s;
    return div(cls("column gap-md pad-xl"), style("background:#fff;min-height:100%"),
               scanning::useBarcodeScanner(scanner_, wedgeOn_,
                                           [this](const std::string& code) {
                                             scans_.push_back(code);
                                             lookUp(code);
                                           }),
               div(cls("row gap-md"),
                   button(id("pay"), cls("btn btn-primary"), "Pay", onClick([this] { ++clicks_; })),
                   button(cls("btn btn-secondary"), "Scan with camera",
                          onClick([this] { spawn(openCamera()); })),
                   button(cls("btn btn-ghost"), wedgeOn_ ? "Turn wedge off" : "Turn wedge on",
                          onClick([this] { wedgeOn_ = !wedgeOn_; }))),
               input(id("search"), cls("input"), placeholder("Search"), value(search_),
                     onInput([this](const Event& e) { search_ = e.value; })),
               p(testId("clicks"), "Clicks: " + std::to_string(clicks_)),
               p(testId("scans"), "Scans: " + scans), p(testId("camera"), "Camera: " + camera_),
               p(testId("found"), found_));
  }

private:
  ui::Task<void> openCamera() {
    auto code = co_await scanning::scanWithCamera();
    camera_ = code ? *code : "closed";
    // Without a code nothing is looked up, so found_ keeps the text of the scan before.
    if (code) lookUp(*code);
  }

  void lookUp(const std::string& code) {
    auto match = scanning::findByCode(catalogue_, code);
    if (!match) {
      found_ = "Unknown code: " + code;
      scanning::playScanError();
      return;
    }
    found_ = "Found: " + match->product.value("title", std::string());
    // A match on the product itself has no variant and reads like "Found: Unga 2kg"; one with a
    // variant adds its name, as in "Found: Soda · Can".
    if (match->variant) found_ += " · " + match->variant->value("name", std::string());
    scanning::playScanSuccess();
  }

  std::vector<json> catalogue_ = fixtureCatalogue();
  scanning::BarcodeScannerState scanner_;
  bool wedgeOn_ = true;
  int clicks_ = 0;
  std::string search_;
  std::vector<std::string> scans_;
  std::string camera_ = "none";
  std::string found_;
};

} // namespace

void defineScanningDevRoutes(ui::RouteTable& routes) {
  // Captures nothing, so both routes can hold a copy; each call builds a bench with zero clicks
  // and no scans.
  auto bench = [](const ui::RouteMatch&) { return std::make_unique<ScannerBench>(); };
  routes.add("(dev)/__dev/scanner", bench);
  // One interface serves every page of a browser run; a new [run] is a fresh bench.
  routes.add("(dev)/__dev/scanner/[run]", bench);
}

} // namespace vx::screens
