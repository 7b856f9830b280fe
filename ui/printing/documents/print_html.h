#pragma once

// Printing a document through the runtime: the page (or, on the desktop, the host) prints it from
// a separate frame with scripts off, on the paper of the document's kind.

#include "ui/printing/documents/document_settings.h"
#include "ui/printing/documents/template_kinds.h"
#include "ui/runtime/task.h"

#include <string>

namespace vx::documents {

// The paper a document prints on, as the print effect names it: "a4", "letter", or a receipt
// roll "80mm" / "58mm" (the receipt printer's paper width in millimetres; anything but 58 is 80).
std::string paperFor(const Settings& settings, int receiptPaperWidthMm = 80);
// The paper of a kind's built-in settings.
std::string paperFor(TemplateKind kind, int receiptPaperWidthMm = 80);

// Prints the document on that paper without leaving the page. Answers whether it was printed;
// a failure is logged, and the caller shows its own message.
ui::Task<bool> printHTML(std::string documentHtml, std::string paper = "a4");

} // namespace vx::documents
