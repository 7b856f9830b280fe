/*
 * Lists the block kinds a document can hold, each with its label, hint and a function that builds
 * its starting fields. makeBlock looks the kind up through blockKindInfo, calls that function and
 * adds a random id, so a new block shares no field data with an earlier one. The field names set
 * here are the ones the block renderer reads back, so a rename has to be made on both sides. The
 * only state kept between calls is one random engine per thread.
 */
#include "ui/printing/documents/block_library.h"

#include <random>
#include <stdexcept>
#include <string>

namespace vx::documents {

using nlohmann::json;

namespace {

json noteFields() {
  return {{"title", "Note"}, {"body", ""}};
}
json bankDetailsFields() {
  return {{"title", "Bank transfer details"},
          {"bank_name", ""},
          {"account_name", ""},
          {"account_number", ""},
          {"branch", ""},
          {"swift", ""}};
}
// Starts with one empty row; the renderer skips rows whose key and value are both empty, so an
// untouched list prints no pairs.
json keyValueFields() {
  return {{"title", "Details"}, {"rows", json::array({{{"key", ""}, {"value", ""}}})}};
}
json signatureFields() {
  return {{"label", "Received by"}, {"show_line", true}};
}
json termsFields() {
  return {{"title", "Terms and conditions"}, {"body", ""}};
}
json imageFields() {
  return {{"url", ""}, {"alt", ""}, {"width", "medium"}, {"align", "center"}};
}
json qrFields() {
  return {{"content", ""}, {"caption", ""}, {"size", "medium"}, {"align", "center"}};
}
json spacerFields() {
  return {{"height_px", 24}};
}
json etimsFields() {
  return {{"title", "KRA eTIMS Fiscal Data"},
          {"show_qr", true},
          {"show_cu_number", true},
          {"show_invoice_number", true},
          {"show_verify_link", true}};
}
json twoColumnFields() {
  return {{"left_title", ""}, {"left_body", ""}, {"right_title", ""}, {"right_body", ""}};
}

// The engine is seeded once per thread and then reused, so threads need no lock. Both bounds of
// the distribution are inclusive: 0 to 35 covers the 36 digits and stops short of the array's
// closing null character.
std::string randomBase36(int length) {
  static constexpr char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  thread_local std::mt19937 engine{std::random_device{}()};
  std::uniform_int_distribution<int> pick(0, 35);
  std::string out;
  for (int i = 0; i < length; ++i)
    out += digits[pick(engine)];
  return out;
}

} // namespace

// The row count must match the array size. A missing row would still compile, leaving an entry
// with an empty kind and a null function pointer, which makeBlock("") would then call.
const std::array<BlockKindInfo, 10> BLOCK_LIBRARY = {{
    {"note", "Note", "A free-form heading + paragraph you can append anywhere.", noteFields},
    {"bank_details", "Bank details", "Payment instructions with account number, bank, branch.",
     bankDetailsFields},
    {"key_value", "Key / value list",
     "Flexible label + value pairs \u2014 VAT number, PO reference, etc.", keyValueFields},
    {"signature", "Signature line",
     "Blank line for a physical signature, useful on delivery notes.", signatureFields},
    {"terms", "Terms and conditions", "Longer T&Cs paragraph at the foot of the document.",
     termsFields},
    {"image", "Image", "Logo, stamp, promo banner \u2014 anything you can upload.", imageFields},
    {"qr", "QR code", "Link to your storefront, an order-tracking URL, or M-PESA till.", qrFields},
    {"spacer", "Spacer", "Vertical breathing room between other blocks.", spacerFields},
    {"etims", "KRA eTIMS",
     "KRA fiscal receipt data \u2014 CU serial number, QR code, and verification link.",
     etimsFields},
    {"two_column", "Two-column",
     "Side-by-side text blocks \u2014 good for delivery + payment info.", twoColumnFields},
}};

const BlockKindInfo* blockKindInfo(std::string_view kind) {
  for (const auto& info : BLOCK_LIBRARY) {
    if (info.kind == kind) return &info;
  }
  return nullptr;
}

// The id and kind live in their own members, outside fields; blockToJson merges them back when the
// block is stored.
Block makeBlock(std::string_view kind) {
  const BlockKindInfo* info = blockKindInfo(kind);
  if (!info) throw std::invalid_argument("Unknown block kind: " + std::string(kind));
  Block block;
  block.id = "blk_" + randomBase36(8);
  block.kind = std::string(info->kind);
  block.fields = info->initialFields();
  return block;
}

int qrBlockSizePx(std::string_view size) {
  if (size == "small") return 96;
  if (size == "large") return 220;
  return 144;
}

} // namespace vx::documents
