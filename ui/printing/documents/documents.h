#pragma once

// Order documents, everything a screen needs in one include:
//
//   auto kind = TemplateKind::invoice;
//   auto saved = usePrintTemplatesStore().templateFor(kind);
//   html::Node sheet = saved ? renderTemplate(kind, order, store, (*saved)["settings"])
//                            : renderOrder(kind, order, store);
//   std::string doc = wrapDocument({sheet}, "Invoice 1042");
//   bool printed = co_await printHTML(doc, paperFor(hydrateSettings(kind, settings)));

#include "ui/printing/documents/block_library.h"
#include "ui/printing/documents/default_settings.h"
#include "ui/printing/documents/document_settings.h"
#include "ui/printing/documents/document_text.h"
#include "ui/printing/documents/labels.h"
#include "ui/printing/documents/print_css.h"
#include "ui/printing/documents/print_html.h"
#include "ui/printing/documents/print_templates_store.h"
#include "ui/printing/documents/qr_code.h"
#include "ui/printing/documents/render.h"
#include "ui/printing/documents/safe_values.h"
#include "ui/printing/documents/template_kinds.h"
#include "ui/printing/documents/wrap_document.h"
