#include "ui/scanning/barcode_scanner.h"

#include "ui/runtime/keyboard_wedge.h"

namespace vx::scanning {

html::Node useBarcodeScanner(BarcodeScannerState& state, bool enabled, OnScan onScan) {
  *state.latest_ = enabled ? std::move(onScan) : OnScan();
  if (!*state.latest_) return html::nothing();
  ui::WedgeConfig config;
  config.maxAvgMs = 55;
  config.maxGapMs = 200;
  config.minLength = 3;
  config.endKeys = "Enter Tab";
  // The page keeps the handler ids of the last render it was sent, so the rendered closure reads
  // the newest handler through the shared slot instead of holding one of its own.
  return html::div(html::hidden(), html::attr("data-barcode-scanner", ""), ui::wedgeConfig(config),
                   ui::onScan([latest = state.latest_](const std::string& code) {
                     OnScan handler = *latest;
                     if (handler) handler(code);
                   }));
}

} // namespace vx::scanning
