#pragma once

// What a receipt is printed from: the sale as the point of sale hands it over, the store, and the
// printing options. Amounts are decimal shillings (not cents).

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

namespace vx::printing {

struct ReceiptItem {
  std::string title;        // "Item" when empty
  std::string variantTitle; // variant_title
  std::string variantName;  // variant_name, when there is no variant_title
  double quantity = 1;
  double price = 0; // unit price
};

struct ReceiptOrder {
  std::string orderNumber; // order_number; else the end of _id
  std::string id;          // _id
  std::string currency;    // else the store's, else KES
  std::string createdAt;   // created_at, ISO 8601; else the time of printing
  std::string customerFirstName;
  std::string customerLastName;
  std::string shippingFullName; // shipping_address.full_name, when there is no first name
  std::string paymentMethod;    // payment.method
  std::vector<ReceiptItem> items;
  double subtotal = 0;
  double discount = 0;
  double shippingCost = 0;
  double tax = 0;
  double serviceFee = 0;
  double total = 0;
  std::string etimsQrUrl;
  std::string etimsCuNumber;
  std::string notes;
};

struct ReceiptStore {
  std::string storeName; // "Receipt" when empty
  std::string phone;
  std::string businessEmail;
  std::string taxId; // KRA PIN
  std::string currency;
};

// Inside a coroutine body, name it before passing it: g++ 12 miscompiles aggregate temporaries
// with string members there.
struct ReceiptOptions {
  int paperWidth = 80;       // millimetres: 58 or 80; any other width prints as 80
  bool openDrawer = false;   // kick the cash drawer (never on the merchant copy)
  std::string fallbackQrUrl; // QR content when the sale has no eTIMS link
  bool merchantCopy = false;
};

// From the backend's records (snake_case keys). Missing or mistyped fields take the defaults
// above; numbers given as text are not read.
ReceiptOrder receiptOrderFromJson(const nlohmann::json& sale);
ReceiptStore receiptStoreFromJson(const nlohmann::json& store);

} // namespace vx::printing
