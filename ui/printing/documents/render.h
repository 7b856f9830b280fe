#pragma once

// The document renderers: an order (or, for a delivery manifest, several orders) and the store
// become one sheet of HTML, built with the runtime's HTML builder so that every value from a
// record or a template is escaped. A sheet is a node: the order printer can put a banner in it
// before it is wrapped, and a screen can show it as it is.

#include "ui/printing/documents/default_settings.h"
#include "ui/printing/documents/template_kinds.h"
#include "ui/runtime/html.h"

#include <nlohmann/json.hpp>
#include <vector>

namespace vx::documents {

// With a saved template's settings (null or partial: see hydrateSettings). A delivery manifest
// renders as a run sheet of this one order.
html::Node renderTemplate(TemplateKind kind, const nlohmann::json& order,
                          const nlohmann::json& store, const nlohmann::json& storedSettings);
// With settings already hydrated (the template editor's working settings).
html::Node renderTemplate(TemplateKind kind, const nlohmann::json& order,
                          const nlohmann::json& store, const Settings& settings);
// With the kind's built-in settings.
html::Node renderOrder(TemplateKind kind, const nlohmann::json& order, const nlohmann::json& store);

// A delivery manifest of several orders with the hydrated settings of deliveryManifest.
html::Node renderManifest(const std::vector<nlohmann::json>& orders, const nlohmann::json& store,
                          const nlohmann::json& storedSettings = nullptr);
html::Node renderManifest(const std::vector<nlohmann::json>& orders, const nlohmann::json& store,
                          const Settings& settings);

} // namespace vx::documents
