/*
 * Holds the fixed words of the documents by language and key, and finds one for a given language.
 * A lookup tries the requested language, then English, and ends with the key itself, so it gives a
 * result for any input. Both tables carry the same keys, and a new key belongs in both, since one
 * missing from the Kiswahili table would print in English there.
 */
#include "ui/printing/documents/labels.h"

namespace vx::documents {

// Filled when the program starts, so the initialiser of a global in another source file must not
// rely on it. The std::less<> comparator lets label() search with a string_view without building a
// string.
const std::map<std::string, LabelSet, std::less<>> LABELS = {
    {"en",
     {
         {"bill_to", "Bill to"},
         {"ship_to", "Ship to"},
         {"item", "Item"},
         {"sku", "SKU"},
         {"qty", "Qty"},
         {"unit_price", "Unit price"},
         {"amount", "Amount"},
         {"subtotal", "Subtotal"},
         {"discount", "Discount"},
         {"shipping", "Shipping"},
         {"transaction_fee", "Transaction fee"},
         {"tax", "Tax"},
         {"total", "Total"},
         {"paid_via", "Paid via"},
         {"date", "Date"},
         {"notes", "Notes"},
         {"items_heading", "Items"},
         {"valid_until", "Valid until"},
         {"payment_terms", "Payment terms"},
         {"no_items", "No items"},
         {"stop", "Stop"},
         {"order_no", "Order #"},
         {"customer", "Customer"},
         {"phone", "Phone"},
         {"address", "Address"},
         {"cod_collect", "COD to collect"},
         {"delivery_fee", "Delivery fee"},
         {"prepaid", "Prepaid"},
         {"sign", "Sign"},
         {"total_stops", "Total stops"},
         {"total_cod", "Total cash to collect"},
         {"total_delivery_fees", "Total delivery fees"},
         {"rider", "Rider"},
         {"rider_phone", "Rider phone"},
         {"dispatch_date", "Dispatch date"},
         {"rider_signature", "Rider signature"},
         {"manager_signature", "Dispatched by (signature)"},
     }},
    {"sw",
     {
         {"bill_to", "Ankara kwa"},
         {"ship_to", "Tuma kwa"},
         {"item", "Bidhaa"},
         {"sku", "SKU"},
         {"qty", "Idadi"},
         {"unit_price", "Bei ya kimoja"},
         {"amount", "Jumla"},
         {"subtotal", "Jumla ndogo"},
         {"discount", "Punguzo"},
         {"shipping", "Usafirishaji"},
         {"transaction_fee", "Ada ya muamala"},
         {"tax", "Kodi"},
         {"total", "Jumla kuu"},
         {"paid_via", "Malipo kupitia"},
         {"date", "Tarehe"},
         {"notes", "Maelezo"},
         {"items_heading", "Bidhaa"},
         {"valid_until", "Halali hadi"},
         {"payment_terms", "Masharti ya malipo"},
         {"no_items", "Hakuna bidhaa"},
         {"stop", "Kituo"},
         {"order_no", "Oda #"},
         {"customer", "Mteja"},
         {"phone", "Simu"},
         {"address", "Anwani"},
         {"cod_collect", "Pesa ya kukusanya"},
         {"delivery_fee", "Ada ya usafirishaji"},
         {"prepaid", "Imelipwa"},
         {"sign", "Sahihi"},
         {"total_stops", "Jumla ya vituo"},
         {"total_cod", "Jumla ya pesa taslimu"},
         {"total_delivery_fees", "Jumla ya ada za usafirishaji"},
         {"rider", "Dereva"},
         {"rider_phone", "Simu ya dereva"},
         {"dispatch_date", "Tarehe ya kutuma"},
         {"rider_signature", "Sahihi ya dereva"},
         {"manager_signature", "Imetumwa na (sahihi)"},
     }},
};

// For example, label("sw", "total") is "Jumla kuu", label("fr", "qty") falls back to "Qty", and a
// key in neither table comes back unchanged.
std::string label(std::string_view language, std::string_view key) {
  for (std::string_view lang : {language, std::string_view("en")}) {
    auto set = LABELS.find(lang);
    // An unknown language is no error; the loop just moves on to English.
    if (set == LABELS.end()) continue;
    auto it = set->second.find(key);
    if (it != set->second.end()) return it->second;
  }
  // A mistyped key therefore shows up as itself on the sheet and raises nothing.
  return std::string(key);
}

} // namespace vx::documents
