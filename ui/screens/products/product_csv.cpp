/*
 * Writes the product export and the import sample as CSV text, and formats the export's file name
 * and file sizes. Both CSV texts are built from lines made by csvLine(), which passes each cell
 * through csvCell(), so quoting is decided in one place. The sample takes its column order from
 * importColumns() and fills cells by column name. Lines are separated by a line feed, with none
 * after the last.
 */
#include "ui/screens/products/product_csv.h"

#include "ui/screens/products/product_numbers.h"

#include <cstdio>
#include <ctime>

namespace vx::products {

using nlohmann::json;

namespace {

// A missing key, a value that is not a string and an empty string all give the fallback.
std::string textOr(const json& p, const char* key, const std::string& fallback) {
  auto it = p.find(key);
  if (it == p.end() || !it->is_string() || it->get<std::string>().empty()) return fallback;
  return it->get<std::string>();
}

// Only a JSON number counts; a number sent as text, such as "5", gives the fallback.
std::string numberOr(const json& p, const char* key, double fallback) {
  auto it = p.find(key);
  return numberText(it != p.end() && it->is_number() ? it->get<double>() : fallback);
}

} // namespace

std::string csvCell(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    // Doubling the quote keeps it from ending the cell: 5" pipe is written as "5"" pipe". Commas
    // and line feeds need no escape inside the quotes.
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

// Empty cells are still written as "", so the number of columns does not change: a, nothing, b
// becomes "a","","b".
std::string csvLine(const std::vector<std::string>& cells) {
  std::string line;
  for (std::size_t i = 0; i < cells.size(); ++i)
    line += (i ? "," : "") + csvCell(cells[i]);
  return line;
}

// The pointers must not be null, as each is dereferenced. An empty list gives the heading line
// alone.
std::string productsCsv(const std::vector<const json*>& products,
                        const std::function<std::string(const json&)>& categoryName) {
  std::string out = csvLine({"Title", "Status", "Inventory", "Price", "Category", "Vendor"});
  for (const json* p : products) {
    // Calling an empty std::function would throw, so without a lookup the category counts as
    // missing and gets the dash.
    std::string category = categoryName ? categoryName(*p) : "";
    out +=
        "\n" + csvLine({textOr(*p, "title", ""), textOr(*p, "status", ""), numberOr(*p, "stock", 0),
                        numberOr(*p, "price", 0), category.empty() ? "\u2014" : category,
                        textOr(*p, "brand_name", "\u2014")});
  }
  return out;
}

std::string exportFileName(std::int64_t nowMs) {
  // The shop's day: Nairobi is UTC+3 all year.
  std::time_t seconds = static_cast<std::time_t>(nowMs / 1000 + 3 * 3600);
  std::tm day{};
  // The three hours are already added, so the time is split as UTC; local time would shift it
  // again by the machine's own zone. For 1765746000000, which is 21:00 UTC on 14 December 2025,
  // the name is products-2025-12-15.csv.
  gmtime_r(&seconds, &day);
  char name[40];
  std::snprintf(name, sizeof name, "products-%04d-%02d-%02d.csv", day.tm_year + 1900,
                day.tm_mon + 1, day.tm_mday);
  return name;
}

// The list is built on the first call and lives until the program ends, so the returned reference
// stays valid. The sample looks cells up by these exact names, so a column renamed here must be
// renamed there too.
const std::vector<std::string>& importColumns() {
  static const std::vector<std::string> columns = {"Title",
                                                   "Handle",
                                                   "Description",
                                                   "Short Description",
                                                   "Brand Name",
                                                   "Tags",
                                                   "Condition",
                                                   "Status",
                                                   "SKU",
                                                   "Barcode",
                                                   "Barcode Type",
                                                   "Option1 Name",
                                                   "Option1 Value",
                                                   "Option2 Name",
                                                   "Option2 Value",
                                                   "Option3 Name",
                                                   "Option3 Value",
                                                   "Price",
                                                   "Compare-at Price",
                                                   "Cost Price",
                                                   "Currency",
                                                   "Tax Class",
                                                   "Tax Inclusive",
                                                   "Stock",
                                                   "Low Stock Alert",
                                                   "Weight (grams)",
                                                   "Length (cm)",
                                                   "Width (cm)",
                                                   "Height (cm)",
                                                   "Shipping Class",
                                                   "Free Shipping",
                                                   "Ships From",
                                                   "Min Order Qty",
                                                   "Max Order Qty",
                                                   "Allow Backorder",
                                                   "Return Policy",
                                                   "Product Image URL",
                                                   "Image Position",
                                                   "Image Alt Text",
                                                   "Variant Image URL",
                                                   "SEO Title",
                                                   "SEO Description"};
  return columns;
}

std::string sampleImportCsv() {
  const auto& columns = importColumns();
  auto line = [&](const std::vector<std::pair<std::string, std::string>>& values) {
    // Starts with one empty cell per column, so each line has the full width whatever values it is
    // given. The Option3 columns are never filled in the sample and stay empty.
    std::vector<std::string> cells(columns.size());
    for (const auto& [column, value] : values) {
      for (std::size_t i = 0; i < columns.size(); ++i) {
        // Values may come in any order, since the name decides the position. A name that matches
        // no column is dropped without notice, and a repeated name keeps its last value.
        if (columns[i] == column) cells[i] = value;
      }
    }
    return csvLine(cells);
  };
  // The fields that differ are parameters; handle, option names, cost price and currency are the
  // same on each line. The shared handle is what links the three lines as variants of one product.
  auto variant = [](std::string sku, std::string barcode, std::string size, std::string colour,
                    std::string price, std::string compare, std::string stock, std::string weight) {
    return std::vector<std::pair<std::string, std::string>>{
        {"Handle", "classic-cotton-t-shirt"},
        {"SKU", std::move(sku)},
        {"Barcode", std::move(barcode)},
        {"Option1 Name", "Size"},
        {"Option1 Value", std::move(size)},
        {"Option2 Name", "Colour"},
        {"Option2 Value", std::move(colour)},
        {"Price", std::move(price)},
        {"Compare-at Price", std::move(compare)},
        {"Cost Price", "450"},
        {"Currency", "KES"},
        {"Stock", std::move(stock)},
        {"Weight (grams)", std::move(weight)}};
  };
  auto first = variant("TSHIRT-S-BLK", "6161234567890", "S", "Black", "850", "1000", "12", "180");
  // Product-wide values appear on the first line only; the other two lines leave these columns
  // empty.
  std::vector<std::pair<std::string, std::string>> product = {
      {"Title", "Classic Cotton T-Shirt"},
      {"Description", "<p>Soft, breathable 100% cotton T-shirt, made in Kenya.</p>"},
      {"Short Description", "Everyday cotton T-shirt"},
      {"Brand Name", "Kilimani Wear"},
      {"Tags", "t-shirt, cotton, summer"},
      {"Condition", "new"},
      {"Status", "active"},
      {"Barcode Type", "EAN13"},
      {"Tax Class", "standard"},
      {"Tax Inclusive", "true"},
      {"Low Stock Alert", "5"},
      {"Length (cm)", "30"},
      {"Width (cm)", "25"},
      {"Height (cm)", "2"},
      {"Shipping Class", "standard"},
      {"Free Shipping", "false"},
      {"Ships From", "Nairobi"},
      {"Min Order Qty", "1"},
      {"Max Order Qty", "10"},
      {"Allow Backorder", "false"},
      {"Return Policy", "Returns accepted within 7 days"},
      {"Product Image URL", "https://example.com/images/classic-t-shirt.jpg"},
      {"Image Position", "1"},
      {"Image Alt Text", "Classic Cotton T-Shirt in black"},
      {"Variant Image URL", "https://example.com/images/classic-t-shirt-black.jpg"},
      {"SEO Title", "Classic Cotton T-Shirt | Kilimani Wear"},
      {"SEO Description", "A soft, breathable cotton T-shirt for every day."}};
  // The first line carries both the product and its first variant. The two lists share no column
  // name, so neither overwrites the other.
  product.insert(product.end(), first.begin(), first.end());
  return csvLine(columns) + "\n" + line(product) + "\n" +
         line(variant("TSHIRT-M-BLK", "6161234567906", "M", "Black", "850", "1000", "20", "190")) +
         "\n" +
         line(variant("TSHIRT-L-WHT", "6161234567913", "L", "White", "900", "1050", "8", "200"));
}

// Units step at 1024, not 1000: 1023 gives "1023 B" and 1536 gives "1.5 KB". Megabytes are the
// largest unit, so 1572864 gives "1.5 MB" and bigger sizes just get a larger number.
std::string fileSizeText(std::int64_t bytes) {
  char text[32];
  if (bytes < 1024) return std::to_string(bytes) + " B";
  if (bytes < 1024 * 1024) {
    // Dividing as double keeps the decimal; integer division would turn 1536 bytes into 1 before
    // formatting.
    std::snprintf(text, sizeof text, "%.1f KB", static_cast<double>(bytes) / 1024);
  } else {
    std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / (1024.0 * 1024));
  }
  return text;
}

} // namespace vx::products
