#pragma once

// Each kind's built-in settings, and saved settings laid over them.

#include "ui/printing/documents/document_settings.h"
#include "ui/printing/documents/template_kinds.h"

namespace vx::documents {

// The built-in settings of a kind (one record per kind, made once).
const Settings& DEFAULT_SETTINGS(TemplateKind kind);

// The settings a document of that kind renders with. Stored settings null (or not an object):
// a copy of the defaults. Otherwise each of branding, header, customer, line_items, totals and
// footer is the default section overlaid with the stored one; quotation, invoice and manifest
// likewise when stored (else the default's); blocks is the stored list when it is a list (its
// non-object entries dropped), else the default blocks.
Settings hydrateSettings(TemplateKind kind, const nlohmann::json& stored = nullptr);

} // namespace vx::documents
