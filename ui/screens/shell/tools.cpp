/*
 * Holds the tools catalogue and the category labels, with lookups over both. Each table is built
 * on the first call of its accessor and stays unchanged until the program ends, which is why the
 * lookups can hand out plain pointers into it. Tools refer to their category by key, and
 * categoryLabel turns that key into display text.
 */
#include "ui/screens/shell/tools.h"

namespace vx::shell {

namespace {

Tool make(std::string slug, std::string name, std::string category, ToolStatus status,
          std::string description, std::string icon, std::vector<std::string> keywords) {
  Tool t;
  // Built before slug is moved from below; after the move its content would be unspecified. For
  // "invoices" this gives "/(app)/tools/invoices".
  t.href = "/(app)/tools/" + slug;
  t.slug = std::move(slug);
  t.name = std::move(name);
  t.category = std::move(category);
  t.status = status;
  t.description = std::move(description);
  t.icon = std::move(icon);
  t.keywords = std::move(keywords);
  return t;
}

// Slugs must be unique, because findTool stops at the first match and pins are stored by slug. A
// category should be a key of CATEGORY_LABELS: with any other key the tool still appears under
// All, but gets no chip of its own and shows the raw key as its label.
std::vector<Tool> buildTools() {
  using S = ToolStatus;
  return {
      make("order-printer", "Order printer", "fulfillment", S::Live,
           "Print invoices, packing slips, pick lists and receipts. Bulk-print up to 50 orders at "
           "once.",
           "print-outline", {"print", "invoice", "packing", "slip", "receipt", "pick", "list"}),
      make("label-printer", "Shipping label printer", "fulfillment", S::ComingSoon,
           "Print shipping labels for your couriers straight from your orders.",
           "pricetags-outline", {"shipping", "label", "courier", "delivery"}),
      make("return-labels", "Return labels", "fulfillment", S::ComingSoon,
           "Create return labels so customers can send items back easily.",
           "return-down-back-outline", {"return", "refund", "label"}),
      make("barcode-generator", "Barcode generator", "inventory", S::ComingSoon,
           "Generate and print barcodes for products that do not have one yet.", "barcode-outline",
           {"barcode", "sku", "ean", "label", "scan"}),
      make("bulk-editor", "Bulk editor", "inventory", S::ComingSoon,
           "Edit prices, stock and details of many products at once.", "create-outline",
           {"bulk", "edit", "price", "stock", "products"}),
      make("stock-take", "Stock take", "inventory", S::ComingSoon,
           "Count your shelves and reconcile the counts with your recorded stock.",
           "clipboard-outline", {"stock", "count", "inventory", "audit"}),
      make("qr-generator", "QR code generator", "marketing", S::ComingSoon,
           "Make QR codes that lead customers to your store, products or payment page.",
           "qr-code-outline", {"qr", "code", "link", "poster"}),
      make("campaign-composer", "Campaign composer", "marketing", S::ComingSoon,
           "Write and send SMS, WhatsApp and e-mail campaigns to your customers.",
           "megaphone-outline", {"campaign", "sms", "whatsapp", "email", "broadcast"}),
      make("customer-import", "Customer import", "customers", S::ComingSoon,
           "Bring your customer list in from a spreadsheet.", "people-outline",
           {"import", "csv", "customers", "contacts"}),
      make("export-centre", "Export centre", "data", S::ComingSoon,
           "Download your orders, products, customers and transactions as spreadsheets.",
           "download-outline", {"export", "csv", "download", "spreadsheet", "backup"}),
      make("product-import", "Product import", "data", S::ComingSoon,
           "Add many products at once from a spreadsheet.", "cloud-upload-outline",
           {"import", "csv", "products", "catalog", "upload"}),
      make("invoices", "Invoices", "finance", S::Live,
           "Create and send invoices to your customers and track which ones are paid.",
           "document-text-outline", {"invoice", "bill", "payment", "etims"}),
      make("vat-calculator", "VAT / tax calculator", "finance", S::ComingSoon,
           "Work out VAT and other taxes on your prices in seconds.", "calculator-outline",
           {"vat", "tax", "kra", "calculator"}),
      make("webhook-tester", "Webhook tester", "developer", S::ComingSoon,
           "Send test events to your webhooks and inspect what your server answered.",
           "code-slash-outline", {"webhook", "api", "developer", "test"}),
  };
}

} // namespace

// The vector is const and is never resized, so the Tool pointers from findTool, liveTools and
// filterTools remain valid and need no freeing by callers.
const std::vector<Tool>& TOOLS() {
  static const std::vector<Tool> tools = buildTools();
  return tools;
}

// A vector of pairs, not a map, because the order here is the order of the chips. A key may have
// no tools, as "analytics" and "utilities" do now; the tools screen leaves such chips out.
const std::vector<std::pair<std::string, std::string>>& CATEGORY_LABELS() {
  static const std::vector<std::pair<std::string, std::string>> labels = {
      {"fulfillment", "Fulfillment"},
      {"marketing", "Marketing"},
      {"inventory", "Inventory"},
      {"analytics", "Analytics"},
      {"customers", "Customers"},
      {"finance", "Finances"},
      {"data", "Data"},
      {"developer", "Developer"},
      {"utilities", "Utilities"},
  };
  return labels;
}

// An unknown key comes back unchanged, so the caller has something to show: "finance" gives
// "Finances", while "other" gives "other".
std::string categoryLabel(std::string_view key) {
  for (const auto& [k, label] : CATEGORY_LABELS()) {
    if (k == key) return label;
  }
  return std::string(key);
}

// Compares the slug exactly, including case.
const Tool* findTool(std::string_view slug) {
  for (const auto& t : TOOLS()) {
    if (t.slug == slug) return &t;
  }
  return nullptr;
}

std::vector<const Tool*> liveTools() {
  std::vector<const Tool*> out;
  for (const auto& t : TOOLS()) {
    // Beta tools count as live here; only ComingSoon is left out.
    if (t.status != ToolStatus::ComingSoon) out.push_back(&t);
  }
  return out;
}

std::string firstSentence(std::string_view text) {
  // Searching for a period followed by a space leaves periods inside a number alone. A period at
  // the very end does not match either, so a text of one sentence is returned whole.
  auto end = text.find(". ");
  if (end == std::string_view::npos) return std::string(text);
  // The + 1 keeps the period: in "Ab. Cd" it is found at 2, and the first 3 characters are "Ab.".
  return std::string(text.substr(0, end + 1));
}

} // namespace vx::shell
