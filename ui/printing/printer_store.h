#pragma once

#include "ui/core/storage/persisted_store.h"
#include "ui/printing/printer_config.h"

#include <functional>

namespace vx::printer {

inline constexpr const char* kPrinterConfigKey = "pos_printer_config";

// The till's printer configuration, kept as JSON text under "pos_printer_config" and written
// through on every change. Screens that print hydrate it on entry and read config().
class PrinterStore : public storage::PersistedStore<PrinterConfig> {
public:
  PrinterStore();
  explicit PrinterStore(storage::Database& db);

  const PrinterConfig& config() const { return state(); }
  // Changes some fields; the whole record is written.
  void update(const std::function<void(PrinterConfig&)>& change) { set(change); }
  // Back to the defaults, written to the key as well.
  void reset();

private:
  storage::Database* db_;
};

PrinterStore& usePrinterStore();

} // namespace vx::printer
