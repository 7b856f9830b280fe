/*
 * Decodes a purchase order and its lines. Quantities and money go through wholeOf into
 * whole-number fields, money in cents, unlike customer orders with their decimal shillings. Totals
 * are taken as the record states them and are not added up from the lines.
 */
#include "ui/core/records/purchase_order_record.h"

#include "ui/core/records/record_counts.h"
#include "ui/runtime/record_text.h"

namespace vx::records {

PurchaseOrderLine PurchaseOrderLine::decode(const nlohmann::json& record) {
  PurchaseOrderLine l;
  l.productId = displayTextOf(record, "product_id");
  l.variantId = displayTextOf(record, "variant_id");
  l.title = displayTextOf(record, "title");
  l.sku = displayTextOf(record, "sku");
  l.supplierSku = displayTextOf(record, "supplier_sku");
  l.imageUrl = displayTextOf(record, "image_url");
  l.orderedQuantity = wholeOf(record, "ordered_quantity");
  l.receivedQuantity = wholeOf(record, "received_quantity");
  // The record's key does not name the unit, so the field does: 12550 here stands for 125.50.
  l.costPriceCents = wholeOf(record, "cost_price");
  // Read with numberOr and not wholeOf, because this is a percentage and not an amount in cents.
  l.taxPercent = numberOr(record, "tax", 0);
  l.totalCents = wholeOf(record, "total");
  l.raw = record;
  return l;
}

PurchaseOrder PurchaseOrder::decode(const nlohmann::json& record) {
  PurchaseOrder po;
  po.id = displayTextOf(record, "_id");
  po.poNumber = displayTextOf(record, "po_number");
  po.status = displayTextOf(record, "status");
  po.supplierId = displayTextOf(record, "supplier_id");
  po.supplierName = displayTextOf(record, "supplier_name");
  po.supplierEmail = displayTextOf(record, "supplier_email");
  po.supplierWhatsapp = displayTextOf(record, "supplier_whatsapp");
  po.supplierCurrency = displayTextOf(record, "supplier_currency");
  // Fills in a currency for records that carry none, so readers of this field need no fallback.
  // The default is not written to raw, which keeps the record as it was sent.
  if (po.supplierCurrency.empty()) po.supplierCurrency = "KES";
  po.destinationLocationId = displayTextOf(record, "destination_location_id");
  po.destinationName = displayTextOf(record, "destination_name");
  po.paymentTerms = displayTextOf(record, "payment_terms");
  po.estimatedArrival = displayTextOf(record, "estimated_arrival");
  po.createdAt = textOf(record, "created_at");
  if (const nlohmann::json& lines = fieldOf(record, "line_items"); lines.is_array()) {
    // Entries that are not objects are dropped, and the rest keep their order.
    for (const auto& line : lines)
      if (line.is_object()) po.lines.push_back(PurchaseOrderLine::decode(line));
  }
  // Comes from the record and not from lines.size(), so the two can differ, for example when an
  // entry was dropped above.
  po.totalItems = wholeOf(record, "total_items");
  po.shippingCostCents = wholeOf(record, "shipping_cost");
  po.subtotalCents = wholeOf(record, "subtotal");
  po.taxAmountCents = wholeOf(record, "tax_amount");
  po.totalCents = wholeOf(record, "total");
  po.raw = record;
  return po;
}

} // namespace vx::records
