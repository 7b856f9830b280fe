#pragma once

#include "ui/printing/printer_candidates.h"
#include "ui/runtime/screen.h"
#include "ui/runtime/task.h"

#include <optional>
#include <string>
#include <vector>

namespace vx::printer {

// "(app)/settings/printer": find, pick and test the till's receipt printer and set what is
// printed. Every change is written to the printer store at once.
class PrinterSettingsScreen final : public ui::Screen {
public:
  html::Node render() override;
  void onShow() override;

private:
  ui::Task<void> detect();
  ui::Task<void> printTestPage();
  void pick(const PrinterCandidate& candidate);

  html::Node findCard();
  html::Node candidateList();
  html::Node silentPrintingCard();
  html::Node manualSetupCard();
  html::Node testPageArea();

  // Built inside a coroutine, so not an aggregate: g++ 12 miscompiles aggregate temporaries
  // with string members there.
  struct TestOutcome {
    TestOutcome(bool isOk, std::string text) : ok(isOk), message(std::move(text)) {}
    bool ok;
    std::string message;
  };

  bool scanning_ = false;
  bool scanned_ = false; // a scan has answered since the screen opened
  std::string scanError_;
  std::vector<PrinterCandidate> candidates_;
  bool showHidden_ = false;
  bool manualOpen_ = false;
  bool sendingTest_ = false;
  std::optional<TestOutcome> testOutcome_;
};

} // namespace vx::printer
