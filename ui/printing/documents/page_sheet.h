#pragma once

// Internal to the documents: the sheet renderers behind renderTemplate and renderManifest.

#include "ui/printing/documents/sheet_parts.h"

namespace vx::documents {

// One order on A4 or US Letter paper.
html::Node renderPageSheet(const RenderContext& c);
// One order on receipt paper.
html::Node renderReceiptSheet(const RenderContext& c);
// A run sheet of several orders (full page or receipt paper, as the settings say).
html::Node renderManifestSheet(const std::vector<nlohmann::json>& orders, const RenderContext& c);

} // namespace vx::documents
