#pragma once

// A purchase order to a supplier, decoded once. Its money is integer cents of the supplier's
// currency. `raw` keeps the record for the fields nobody typed.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace vx::records {

struct PurchaseOrderLine {
  std::string productId; // product_id
  std::string variantId; // variant_id; empty for a product without variants
  std::string title;
  std::string sku;
  std::string supplierSku;           // supplier_sku
  std::string imageUrl;              // image_url
  std::int64_t orderedQuantity = 0;  // ordered_quantity
  std::int64_t receivedQuantity = 0; // received_quantity
  std::int64_t costPriceCents = 0;   // cost_price, per unit
  double taxPercent = 0;             // tax
  std::int64_t totalCents = 0;       // total
  nlohmann::json raw;

  static PurchaseOrderLine decode(const nlohmann::json& record);
};

struct PurchaseOrder {
  std::string id;       // _id
  std::string poNumber; // po_number
  std::string status;
  std::string supplierId;   // supplier_id
  std::string supplierName; // supplier_name
  std::string supplierEmail;
  std::string supplierWhatsapp;
  std::string supplierCurrency; // supplier_currency; KES when absent
  std::string destinationLocationId;
  std::string destinationName;
  std::string paymentTerms; // payment_terms
  std::string estimatedArrival;
  std::string createdAt;
  std::vector<PurchaseOrderLine> lines; // line_items
  std::int64_t totalItems = 0;          // total_items
  std::int64_t shippingCostCents = 0;   // shipping_cost
  std::int64_t subtotalCents = 0;
  std::int64_t taxAmountCents = 0; // tax_amount
  std::int64_t totalCents = 0;
  nlohmann::json raw;

  static PurchaseOrder decode(const nlohmann::json& record);
};

} // namespace vx::records
