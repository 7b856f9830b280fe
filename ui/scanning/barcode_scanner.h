#pragma once

#include "ui/runtime/html.h"

#include <functional>
#include <memory>
#include <string>

namespace vx::scanning {

using OnScan = std::function<void(const std::string& code)>;

// What useBarcodeScanner keeps for one screen between renders: the handler given last. A screen
// holds one as a member.
class BarcodeScannerState {
public:
  BarcodeScannerState() : latest_(std::make_shared<OnScan>()) {}

private:
  friend html::Node useBarcodeScanner(BarcodeScannerState&, bool, OnScan);
  std::shared_ptr<OnScan> latest_;
};

// The keyboard wedge as a screen uses it: a hardware scanner that types a code far faster than a
// person and closes it with Enter or Tab. The timing is decided in the page, at the moment of
// each key press (docs/view-protocol.md, "The burst detector"): at most 55 ms between keys on
// average, a gap of more than 200 ms starts over, at least 3 characters. The page swallows the
// closing key and takes the focus from a text field, so a scan neither clicks the focused button
// nor submits the focused form.
//
// Render the result anywhere in the screen on every render; `onScan` gets the code as typed. The
// handler given in the newest render is the one called, even when that render changed nothing
// the page shows. Disabled, nothing is rendered and a scan still on its way is dropped.
html::Node useBarcodeScanner(BarcodeScannerState& state, bool enabled, OnScan onScan);

} // namespace vx::scanning
