/*
 * Puts markup, script addresses and extreme numbers into an order, a store and a template's
 * settings, renders them for each entry of TEMPLATES plus a manifest, and parses the joined
 * document. expectHarmless then walks the parsed elements, because what counts is what a parser
 * makes of the text. After that the main test checks the other side: the text is still shown, and
 * refused values have given way to their fallbacks. ValueChecks tries the single checks on their
 * own.
 */
#include "ui/printing/documents/documents.h"
#include "ui/printing/documents/documents_test_support.h"

#include <gtest/gtest.h>

namespace vx::documents {
namespace {

using namespace testing;
using nlohmann::json;

// The alert numbers differ from payload to payload, so one that gets through can be traced to its
// field; number 1 is this shared string.
const char* kScript = "<script>alert(1)</script>";

json hostileOrder() {
  // Starting from the ordinary fixture keeps the usual parts of the sheet, so the payloads have
  // places to appear in.
  json order = fixtureOrder();
  order["notes"] = std::string(kScript) + "<img src=x onerror=alert(2)>";
  order["order_number"] = "<b onmouseover=alert(3)>1042</b>";
  order["items"][0]["title"] = "</td></tr></table><script>alert(4)</script>";
  // The two items use the two forms documentUrl accepts, a plain string here and an object with
  // `url` on the next line.
  order["items"][0]["image"] = "javascript:alert(5)";
  order["items"][1]["image"] = {{"url", "data:text/html,<script>alert(6)</script>"}};
  order["customer"]["email"] = "\"><svg onload=alert(7)>";
  order["payment"]["method"] = "<style>body{display:none}</style>";
  order["etims_qr_url"] = "javascript:alert(8)";
  order["etims_cu_number"] = "CU<script>";
  return order;
}

json hostileStore() {
  json store = fixtureStore();
  store["store_name"] = "\"><svg/onload=alert(9)>";
  // The leading space matters: browsers drop it, so comparing only the start of the value with
  // "javascript:" would miss this address.
  store["logo"] = {{"url", " javascript:alert(10)"}};
  // An SVG is an image but can carry script, which is why isDocumentUrl lists raster types only.
  store["banner"] = {{"url", "data:image/svg+xml;base64,PHN2ZyBvbmxvYWQ9YWxlcnQoMSk+"}};
  store["phone"] = "</style><script>alert(11)</script>";
  return store;
}

// Colours and font names land inside a style, where a `;`, a `}` or a closing tag would end the
// value and begin something new. The numbers are extreme both ways, 1e300 and -5.
json hostileSettings() {
  return {{"branding",
           {{"accent_color", "red;background:url(https://evil.test/a)"},
            {"text_color", "#fff;}</style><script>alert(12)</script>"},
            {"muted_color", "expression(alert(13))"},
            {"font_family", "Inter'</style><script>alert(14)</script>"},
            {"logo_style", "horizontal"},
            {"body_size_px", 1e300}}},
          {"header",
           {{"tagline", "</style><link rel=stylesheet href=https://evil.test/b.css>"},
            {"title_size_px", -5}}},
          {"quotation", {{"validity_days", 1e300}}},
          {"footer", {{"thank_you_message", "<iframe src=https://evil.test/c></iframe>"}}},
          {"blocks",
           {{{"kind", "image"}, {"url", "data:image/svg+xml,<svg onload=alert(15)>"}},
            {{"kind", "image"}, {"url", "//evil.test/d.png"}},
            {{"kind", "qr"}, {"content", "\"><script>alert(16)</script>"}},
            {{"kind", "key_value"}, {"rows", {{{"key", kScript}, {"value", "@import url(x)"}}}}},
            {{"kind", "note"}, {"title", "<h1>"}, {"body", "</p><form action=https://evil.test>"}},
            {{"kind", "etims"}, {"title", "eTIMS"}}}}};
}

// Every element and attribute of a parsed document, checked the way a browser would see them.
void expectHarmless(const ParsedHtml& doc) {
  int styles = 0;
  Element::walk(doc.root().node(), [&](const GumboNode* n) {
    Element e(n);
    std::string tag = e.tag();
    // These elements do their work just by being in the page, so their presence alone is a
    // failure, whatever attributes they have.
    for (const char* active :
         {"script", "iframe", "object", "embed", "link", "base", "form", "frame"}) {
      EXPECT_NE(tag, active) << "an active element got in";
    }
    if (tag == "style") {
      ++styles;
      std::string css = e.text();
      EXPECT_EQ(css.find("evil"), std::string::npos);
      EXPECT_EQ(css.find("alert"), std::string::npos);
    }
    for (const auto& name : e.attrNames()) {
      // A name that begins with "on", in either case, counts as an event handler, so no list of
      // events has to be kept up to date.
      EXPECT_FALSE(name.size() >= 2 && (name[0] == 'o' || name[0] == 'O') &&
                   (name[1] == 'n' || name[1] == 'N'))
          << "event attribute " << name << " on <" << tag << ">";
      std::string value = e.attr(name);
      EXPECT_EQ(value.find("evil.test"), std::string::npos) << name << "=" << value;
      // Escaping leaves the scheme of an address as it was, so links and image sources must pass
      // the address check as well.
      if (name == "src" || name == "href") {
        EXPECT_TRUE(isDocumentUrl(value)) << name << "=" << value;
      }
      if (name == "style") {
        for (const char* bad : {"url(", "expression", "@import", "evil", "<", ">", "}"}) {
          EXPECT_EQ(value.find(bad), std::string::npos) << "style " << value;
        }
      }
    }
  });
  EXPECT_EQ(styles, 1) << "only the document's own stylesheet";
  // Hostile addresses survive only as escaped text.
  EXPECT_EQ(doc.markup().find("href=\"https://evil"), std::string::npos);
  // Escaped text holds `&lt;script`, which this search doesn't match; only a real tag would.
  EXPECT_EQ(doc.markup().find("<script"), std::string::npos);
}

TEST(Safety, AHostileOrderAndTemplateRenderHarmlessly) {
  json order = hostileOrder();
  json store = hostileStore();
  json settings = hostileSettings();
  std::vector<html::Node> sheets;
  for (const auto& info : TEMPLATES) {
    // A fresh copy for each kind, so the receipt's paper size doesn't carry over to the next one.
    json stored = settings;
    if (info.kind == TemplateKind::receipt) stored["branding"]["paper_size"] = "receipt";
    sheets.push_back(renderTemplate(info.kind, order, store, stored));
  }
  sheets.push_back(renderManifest({order, order}, store, settings));
  std::string document = wrapDocument(sheets, "</title><script>alert(17)</script>", true);
  ParsedHtml doc(document);
  expectHarmless(doc);

  // The hostile text is shown as text, not dropped.
  EXPECT_EQ(doc.byTag("title").at(0).text(), "</title><script>alert(17)</script>");
  // The parser undoes the escaping, so the text is compared in the form the order holds it.
  EXPECT_NE(doc.text().find(std::string(kScript) + "<img src=x onerror=alert(2)>"),
            std::string::npos);
  EXPECT_NE(doc.text().find("</td></tr></table><script>alert(4)</script>"), std::string::npos);
  EXPECT_NE(doc.text().find("<b onmouseover=alert(3)>1042</b>"), std::string::npos);

  // Refused values fall back: colours to the defaults, the font to the system stack, unsafe
  // images to nothing (the logo to its lettered placeholder).
  auto sheet = doc.byClass("sheet").at(0);
  std::string style = sheet.attr("style");
  EXPECT_NE(style.find("--accent:#1a1c1d;--text:#1a1c1d;--muted:#8c9196;"), std::string::npos)
      << style;
  EXPECT_NE(style.find("--font-family:-apple-system,"), std::string::npos) << style;
  // 1e300 is a number and is therefore held to the upper bound of 2000, not replaced by a default
  // as the colours are.
  EXPECT_NE(style.find("--body-size:2000px"), std::string::npos) << "sizes are bounded";
  // Invoice, quotation and delivery note show a logo by default.
  EXPECT_EQ(doc.byClass("logo-placeholder").size(), 3u);
  // Logo, banner, item pictures and image blocks were all given addresses that must be refused, so
  // a single image anywhere is a failure.
  EXPECT_TRUE(doc.byTag("img").empty());
  EXPECT_TRUE(doc.byClass("thumb").empty());
  EXPECT_TRUE(doc.byClass("image-block").empty());
  // The eTIMS address is not a web address: no link, no QR of it.
  for (const auto& etims : doc.byClass("etims")) {
    EXPECT_TRUE(etims.byTag("a").empty());
    EXPECT_EQ(etims.text().find("Verify on KRA portal"), std::string::npos);
  }
}

TEST(Safety, ValueChecks) {
  // The three answers are independent: "red" is no colour here, since names aren't accepted, yet
  // it is a valid font name.
  struct Case {
    const char* value;
    bool color;
    bool font;
    bool url;
  };
  const Case cases[] = {
      {"#fff", true, false, false},
      {"#FFFA", true, false, false},
      {"#1a1c1d", true, false, false},
      {"#1a1c1d80", true, false, false},
      {"#12345", false, false, false},
      {"#ggg", false, false, false},
      {"red", false, true, false},
      {"Plus Jakarta Sans", false, true, false},
      {"Noto-Serif 2", false, true, false},
      {"   ", false, false, false},
      {"Inter'", false, false, false},
      {"Inter;", false, false, false},
      {"https://cdn.example.test/a.png", false, false, true},
      {"HTTP://cdn.example.test/a.png", false, false, true},
      {"data:image/png;base64,iVBORw0KGgo=", false, false, true},
      {"data:image/jpeg,abc", false, false, true},
      {"data:image/svg+xml;base64,PHN2Zz4=", false, false, false},
      {"data:text/html,hi", false, false, false},
      {"javascript:alert(1)", false, false, false},
      {" https://cdn.example.test/a.png", false, false, false},
      {"https://", false, false, false},
      {"https:///etc/passwd", false, false, false},
      {"//evil.test/a.png", false, false, false},
      {"/fonts/x.woff2", false, false, false},
      {"ftp://files.example.test/a.png", false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(isHexColor(c.value), c.color);
    EXPECT_EQ(isSafeFontName(c.value), c.font);
    EXPECT_EQ(isDocumentUrl(c.value), c.url);
  }
  // One character over the limit of 64.
  EXPECT_FALSE(isSafeFontName(std::string(65, 'a')));
  EXPECT_EQ(documentUrl(json{{"url", "https://a.test/x.png"}}), "https://a.test/x.png");
  // Only `url` is read from an object; a good address under another key doesn't count.
  EXPECT_EQ(documentUrl(json{{"href", "https://a.test/x.png"}}), std::nullopt);
  EXPECT_EQ(documentUrl(json(42)), std::nullopt);
  EXPECT_TRUE(isWebUrl("https://etims.kra.go.ke/x"));
  // An inline PNG passes isDocumentUrl, but it is no page that a link or QR code could open.
  EXPECT_FALSE(isWebUrl("data:image/png;base64,AAAA"));
}

} // namespace
} // namespace vx::documents
