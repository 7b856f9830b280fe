/*
 * Keeps one configuration record in step with one database key by giving the persisted-store base
 * its key, defaults and JSON conversions.
 */
#include "ui/printing/printer_store.h"

namespace vx::printer {

namespace {

// The unnamed second argument goes unused, so the result depends on the stored JSON alone and
// nothing is merged in here.
std::optional<PrinterConfig> parse(const nlohmann::json& stored, const PrinterConfig&) {
  return printerConfigFromJson(stored);
}

nlohmann::json serialize(const PrinterConfig& config) {
  return toJson(config);
}

} // namespace

PrinterStore::PrinterStore() : PrinterStore(ui::use<storage::Database>()) {
}

PrinterStore::PrinterStore(storage::Database& db)
    : PersistedStore(db, storage::PersistedKey::plain(kPrinterConfigKey), DEFAULT_PRINTER_CONFIG,
                     parse, serialize),
      db_(&db) {
}

void PrinterStore::reset() {
  // replace() writes only when something changed; the key must hold the defaults either way.
  if (state() == DEFAULT_PRINTER_CONFIG)
    storage::writePersisted(*db_, key(), toJson(DEFAULT_PRINTER_CONFIG));
  else
    replace(DEFAULT_PRINTER_CONFIG);
}

PrinterStore& usePrinterStore() {
  return ui::use<PrinterStore>();
}

} // namespace vx::printer
