/*
 * Maps document settings to the paper name the print effect expects and runs that effect as a
 * task. A thrown error and a plain false answer both end in a logged warning and false.
 */
#include "ui/printing/documents/print_html.h"

#include "ui/printing/documents/default_settings.h"
#include "ui/runtime/app.h"
#include "ui/runtime/log.h"

#include <exception>

namespace vx::documents {

std::string paperFor(const Settings& settings, int receiptPaperWidthMm) {
  switch (settings.branding.paperSize) {
  case PaperSize::a4:
    return "a4";
  case PaperSize::letter:
    return "letter";
  case PaperSize::receipt:
    // Only exactly 58 gives the narrow roll: 58 becomes "58mm", while 80, 72 or 0 become "80mm".
    return receiptPaperWidthMm == 58 ? "58mm" : "80mm";
  }
  return "a4";
}

std::string paperFor(TemplateKind kind, int receiptPaperWidthMm) {
  return paperFor(DEFAULT_SETTINGS(kind), receiptPaperWidthMm);
}

namespace {
ui::Task<bool> printOn(ui::App& app, std::string documentHtml, std::string paper) {
  bool printed = false;
  try {
    // The paper is passed without a move because both log lines below still read it.
    printed = co_await app.effects().printDocument(std::move(documentHtml), paper);
  } catch (const std::exception& e) {
    logWarn("documents: printing on {} failed: {}", paper, e.what());
    co_return false;
  }
  if (!printed) logWarn("documents: the document was not printed (paper {})", paper);
  co_return printed;
}
} // namespace

ui::Task<bool> printHTML(std::string documentHtml, std::string paper) {
  // The current app is looked up here, at the call, not inside the coroutine.
  return printOn(ui::App::current(), std::move(documentHtml), std::move(paper));
}

} // namespace vx::documents
