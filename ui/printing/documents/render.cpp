/*
 * Turns orders, store and settings into one sheet by filling a render context and choosing the
 * renderer for it. The overloads taking stored JSON hydrate it and pass on to those taking ready
 * settings, so the choice is made in one place.
 */
#include "ui/printing/documents/render.h"

#include "ui/printing/documents/page_sheet.h"
#include "ui/printing/documents/record_fields.h"

namespace vx::documents {

using nlohmann::json;

html::Node renderTemplate(TemplateKind kind, const json& order, const json& store,
                          const Settings& settings) {
  // Must come before the paper check: a manifest has its own sheet and takes a list, here of one
  // order.
  if (kind == TemplateKind::deliveryManifest) return renderManifest({order}, store, settings);
  RenderContext c{kind, settings, order, store, documentCurrency(order, store), documentNow()};
  return c.onReceiptPaper() ? renderReceiptSheet(c) : renderPageSheet(c);
}

html::Node renderTemplate(TemplateKind kind, const json& order, const json& store,
                          const json& storedSettings) {
  return renderTemplate(kind, order, store, hydrateSettings(kind, storedSettings));
}

html::Node renderOrder(TemplateKind kind, const json& order, const json& store) {
  return renderTemplate(kind, order, store, DEFAULT_SETTINGS(kind));
}

html::Node renderManifest(const std::vector<json>& orders, const json& store,
                          const Settings& settings) {
  // Stands in for the first order when the list is empty; being static, it stays valid for as long
  // as the context refers to it.
  static const json noOrder = json::object();
  const json& first = orders.empty() ? noOrder : orders.front();
  RenderContext c{TemplateKind::deliveryManifest, settings,     first, store,
                  documentCurrency(first, store), documentNow()};
  return renderManifestSheet(orders, c);
}

html::Node renderManifest(const std::vector<json>& orders, const json& store,
                          const json& storedSettings) {
  return renderManifest(orders, store,
                        hydrateSettings(TemplateKind::deliveryManifest, storedSettings));
}

} // namespace vx::documents
