/*
 * Registers the settings path with a function that makes a new printer settings screen each time
 * it is called.
 */
#include "ui/printing/printer_routes.h"

#include "ui/printing/printer_settings_screen.h"

namespace vx::printer {

void definePrinterRoutes(ui::RouteTable& routes) {
  routes.add("(app)/settings/printer",
             [](const ui::RouteMatch&) { return std::make_unique<PrinterSettingsScreen>(); });
}

} // namespace vx::printer
