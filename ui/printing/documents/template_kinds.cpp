/*
 * Keeps one table row per kind of document and answers each lookup by scanning it, so a kind, its
 * key and its backend type are tied together in one place. Lookups from text give nullopt for an
 * unknown string, while lookups from a kind always give a row.
 */
#include "ui/printing/documents/template_kinds.h"

namespace vx::documents {

// The size is fixed in the type: an eighth row does not compile until it is raised, and a missing
// row would leave an empty one that counts as an invoice.
const std::array<TemplateInfo, 7> TEMPLATES = {{
    {TemplateKind::invoice, "invoice", "invoice", "Invoice",
     "Customer-facing invoice with line items, taxes and totals.", "receipt-outline"},
    {TemplateKind::quotation, "quotation", "quotation", "Quotation",
     "Priced quote you can send before the order is confirmed. Includes a validity window.",
     "document-text-outline"},
    {TemplateKind::packingSlip, "packingSlip", "packing_slip", "Packing slip",
     "Pick + pack sheet with items and quantities, no pricing.", "cube-outline"},
    {TemplateKind::pickList, "pickList", "pick_list", "Pick list",
     "Consolidated SKU list for pulling stock across orders.", "list-outline"},
    {TemplateKind::receipt, "receipt", "receipt", "Receipt",
     "Narrow thermal-style receipt for handovers.", "print-outline"},
    {TemplateKind::deliveryNote, "deliveryNote", "delivery_note", "Delivery note",
     "Proof-of-delivery handover doc with a customer signature line. No prices.", "create-outline"},
    {TemplateKind::deliveryManifest, "deliveryManifest", "delivery_manifest", "Delivery manifest",
     "Rider run sheet - one row per stop with phone, address and COD cash to collect.",
     "bicycle-outline"},
}};

const TemplateInfo& templateInfo(TemplateKind kind) {
  for (const auto& info : TEMPLATES) {
    if (info.kind == kind) return info;
  }
  // A kind without a row gets the first one, so the order of the table also decides this fallback.
  return TEMPLATES.front();
}

std::string_view kindKey(TemplateKind kind) {
  return templateInfo(kind).key;
}

std::optional<TemplateKind> kindFromKey(std::string_view key) {
  for (const auto& info : TEMPLATES) {
    if (info.key == key) return info.kind;
  }
  return std::nullopt;
}

std::string_view BACKEND_TYPE(TemplateKind kind) {
  return templateInfo(kind).backendType;
}

std::optional<TemplateKind> FROM_BACKEND_TYPE(std::string_view backendType) {
  for (const auto& info : TEMPLATES) {
    // The match is exact, so "packingSlip" finds nothing here although it is a valid key.
    if (info.backendType == backendType) return info.kind;
  }
  return std::nullopt;
}

} // namespace vx::documents
