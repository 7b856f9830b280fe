// The custom blocks of a document: notes, bank details, key/value lists, signatures, images,
// QR codes, spacers, two-column text and the KRA eTIMS fiscal data.

#include "ui/printing/documents/block_library.h"
#include "ui/printing/documents/document_text.h"
#include "ui/printing/documents/qr_code.h"
#include "ui/printing/documents/record_fields.h"
#include "ui/printing/documents/safe_values.h"
#include "ui/printing/documents/sheet_parts.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>

namespace vx::documents {

using nlohmann::json;
using namespace html;

namespace {

constexpr int kEtimsQrPx = 140;

// Only fixed words reach the class attribute: stored text other than "left" or "right", the empty
// text included, becomes "align-center".
std::string alignClass(const std::string& align) {
  if (align == "left" || align == "right") return "align-" + align;
  return "align-center";
}

// A framed block with an optional title.
Node framed(const std::string& klass, const std::string& title) {
  Node frame = div(cls("block block-frame " + klass));
  if (!title.empty()) frame.append(h3(cls("block-title"), title));
  return frame;
}

// A fragment adds no element of its own, so the dt and dd become direct children of the dl they
// are appended to.
Node definitionRow(std::string term, std::string value) {
  return fragment(el("dt", std::move(term)), el("dd", std::move(value)));
}

// The block's kind doubles as its CSS class, so "terms" gives "block block-frame terms". That is
// fine because renderBlock sends only "note" and "terms" here.
Node textBlock(const Block& b) {
  Node frame = framed(b.kind, b.text("title"));
  if (std::string body = b.text("body"); !body.empty()) {
    frame.append(p(cls("block-body"), std::move(body)));
  }
  return frame;
}

// Rows print in the order of this table, whatever the order of the stored fields, and empty ones
// are left out. With every field empty, the frame and an empty list still print.
Node bankDetails(const Block& b) {
  Node list = el("dl", cls("kv"));
  const std::pair<const char*, const char*> rows[] = {{"Bank", "bank_name"},
                                                      {"Account name", "account_name"},
                                                      {"Account number", "account_number"},
                                                      {"Branch", "branch"},
                                                      {"SWIFT / BIC", "swift"}};
  for (const auto& [term, field] : rows) {
    if (std::string value = b.text(field); !value.empty()) list.append(definitionRow(term, value));
  }
  Node frame = framed("bank-details", b.text("title"));
  frame.append(std::move(list));
  return frame;
}

Node keyValue(const Block& b) {
  Node list = el("dl", cls("kv"));
  const json& rows = fieldOf(b.fields, "rows");
  if (rows.is_array()) {
    for (const auto& row : rows) {
      std::string key = displayTextOf(row, "key");
      std::string value = displayTextOf(row, "value");
      // A row with only one side filled in is kept; only a fully empty one is skipped.
      if (key.empty() && value.empty()) continue;
      list.append(definitionRow(std::move(key), std::move(value)));
    }
  }
  Node frame = framed("key-value", b.text("title"));
  frame.append(std::move(list));
  return frame;
}

// The signature line shows unless show_line is stored as false; the label's div is there even when
// its text is empty.
Node signature(const Block& b) {
  return div(cls("block signature"), when(b.flag("show_line", true), div(cls("signature-line"))),
             div(cls("signature-label"), b.text("label")));
}

Node image(const Block& b) {
  auto url = documentUrl(fieldOf(b.fields, "url"));
  // An address that documentUrl does not accept drops the whole block, its frame included, so no
  // broken image is printed.
  if (!url) return nothing();
  std::string width = b.text("width");
  // "medium" has no case of its own: it shares 60% with empty and unknown widths. The style is
  // built from these constants alone, never from the stored text.
  const char* percent = width == "small" ? "30%" : width == "full" ? "100%" : "60%";
  return div(cls("block image-block " + alignClass(b.text("align"))),
             img(src(*url), attr("alt", b.text("alt")), style(std::string("width:") + percent)));
}

Node qr(const Block& b) {
  int size = qrBlockSizePx(b.text("size"));
  Node block =
      div(cls("block qr-block " + alignClass(b.text("align"))), qrCode(b.text("content"), size));
  if (std::string caption = b.text("caption"); !caption.empty()) {
    block.append(div(cls("qr-caption"), std::move(caption)));
  }
  return block;
}

Node spacer(const Block& b) {
  // Clamped before rounding, so the height is a whole number from 0 to 2000: -5 becomes 0, 12.4
  // becomes 12 and 5000 becomes 2000. In that range {:g} prints plain digits such as "24", with no
  // decimals or exponent.
  double height = std::clamp(b.number("height_px", 24), 0.0, 2000.0);
  return div(cls("block spacer"), style(fmt::format("height:{:g}px", std::round(height))));
}

// Each column's div is returned even when its title and body are empty, so the other column keeps
// its side.
Node twoColumn(const Block& b) {
  auto column = [&](const char* titleField, const char* bodyField) {
    Node col = div(cls("col"));
    if (std::string title = b.text(titleField); !title.empty()) {
      col.append(h3(cls("block-title"), std::move(title)));
    }
    if (std::string body = b.text(bodyField); !body.empty()) {
      col.append(p(cls("block-body"), std::move(body)));
    }
    return col;
  };
  return div(cls("block two-col"), column("left_title", "left_body"),
             column("right_title", "right_body"));
}

Node monoLine(const char* caption, std::string value) {
  return div(cls("mono"), span(cls("muted"), caption), " ", strong(std::move(value)));
}

// Chooses between three forms by what the order holds. With a CU number or a web address for the
// QR code it prints the fiscal facts. With neither, but with a client_uuid, it prints a
// provisional notice and a link made from that id. With none of them it prints a short
// placeholder. Because an address that is not a web address is cleared first, an order with only
// such an address counts as not yet fiscalized.
Node etims(const RenderContext& c, const Block& b) {
  std::string title = b.text("title");
  std::string cu = displayTextOf(c.order, "etims_cu_number");
  std::string qrUrl = displayTextOf(c.order, "etims_qr_url");
  // The verification address is printed and linked: only a web address is taken.
  if (!isWebUrl(qrUrl)) qrUrl.clear();
  bool showQr = b.flag("show_qr", true);

  // The facts beside the code on a page; the code under them on a receipt.
  Node facts = div(cls("etims-facts"));
  // The title goes inside the facts so that it sits beside the code, which is why the frames below
  // are made with an empty title. The placeholder drops facts and hands the title to its frame
  // instead, so it prints once either way.
  if (!title.empty()) facts.append(h3(cls("block-title"), title));
  Node code = nothing();
  if (cu.empty() && qrUrl.empty()) {
    std::string uuid = displayTextOf(c.order, "client_uuid");
    if (uuid.empty()) {
      Node frame = framed("etims", title);
      frame.append(p(cls("muted"), "eTIMS data will appear here once the order is fiscalized."));
      return frame;
    }
    std::string link = receiptLinkFor(uuid);
    facts.append(div(cls("etims-provisional"), "PROVISIONAL RECEIPT - NOT A FISCAL RECEIPT"));
    facts.append(p("KRA fiscalization is queued and completes automatically when this device "
                   "syncs. Scan the code to retrieve the official KRA receipt once processed."));
    // show_qr removes only the code; the link is still printed as text under the body, so the
    // receipt stays reachable.
    if (showQr) code = div(cls("qr-block"), qrCode(link, kEtimsQrPx));
    Node frame = framed("etims", "");
    frame.append(div(cls("etims-body"), std::move(facts), std::move(code)));
    frame.append(div(cls("mono etims-link"), link));
    return frame;
  }

  // Each fact needs both its flag and a value, so an order with only an address prints no empty
  // "CU Serial:" line. The flags count as on when the block does not store them.
  if (b.flag("show_cu_number", true) && !cu.empty()) facts.append(monoLine("CU Serial:", cu));
  if (b.flag("show_invoice_number", true)) {
    if (std::string number = displayTextOf(c.order, "etims_invoice_number"); !number.empty()) {
      facts.append(monoLine("KRA Invoice #:", number));
    }
  }
  // This line has no flag of its own and is left out only when the formatted date is empty.
  if (std::string synced = formatDate(displayTextOf(c.order, "etims_synced_at")); !synced.empty()) {
    facts.append(monoLine("Fiscalized:", synced));
  }
  if (b.flag("show_verify_link", true) && !qrUrl.empty()) {
    facts.append(div(cls("etims-verify"), a(href(qrUrl), "Verify on KRA portal")));
  }
  // With a CU number but no web address, code stays nothing() and the facts stand alone.
  if (showQr && !qrUrl.empty()) code = div(cls("qr-block"), qrCode(qrUrl, kEtimsQrPx));
  Node frame = framed("etims", "");
  frame.append(div(cls("etims-body"), std::move(facts), std::move(code)));
  return frame;
}

} // namespace

// The kind strings must match those in BLOCK_LIBRARY. A stored block of an unknown kind, or with
// no kind, renders as nothing and the rest of the document goes on. Only the eTIMS block reads the
// order; the others use their own fields.
Node renderBlock(const RenderContext& c, const Block& block) {
  const std::string& kind = block.kind;
  if (kind == "note" || kind == "terms") return textBlock(block);
  if (kind == "bank_details") return bankDetails(block);
  if (kind == "key_value") return keyValue(block);
  if (kind == "signature") return signature(block);
  if (kind == "image") return image(block);
  if (kind == "qr") return qr(block);
  if (kind == "spacer") return spacer(block);
  if (kind == "two_column") return twoColumn(block);
  if (kind == "etims") return etims(c, block);
  return nothing();
}

} // namespace vx::documents
