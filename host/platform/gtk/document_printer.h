#pragma once

#include "host/platform/paper.h"

#include <functional>
#include <optional>
#include <string>

typedef struct _GtkWindow GtkWindow;
typedef struct _WebKitWebContext WebKitWebContext;

namespace vx::platform::gtk {

// Prints a complete HTML document from a web view of its own: scripts in the document do not
// run, it has no message handlers and it cannot navigate. The paper comes from the document's
// kind through the print operation's page setup (this WebKitGTK ignores CSS @page size and
// margins); a roll is as long as the document laid out at the roll's width.
class DocumentPrinter {
public:
  DocumentPrinter(WebKitWebContext* context, GtkWindow* parent);

  // Shows the print dialog; done(true) once the document went to the printer, done(false) when
  // it was cancelled or failed. With `pdfPath` (the desktop tests) it prints to that PDF file
  // without a dialog.
  void print(std::string html, const Paper& paper, std::optional<std::string> pdfPath,
             std::function<void(bool printed)> done);

private:
  WebKitWebContext* context_;
  GtkWindow* parent_;
};

} // namespace vx::platform::gtk
