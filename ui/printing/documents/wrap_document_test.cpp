/*
 * Checks finished documents: what wrapDocument puts around rendered sheets, which fonts it
 * includes, which paper is chosen, and how printing reports its outcome. Fixture orders and stores
 * are rendered to nodes, wrapped into one string, and then read both as raw text and through
 * ParsedHtml. Only the printing test needs a running app; there the print is spawned as a task,
 * and the harness must run until idle before the result or the recorded effect is read.
 */
#include "testing/screen_harness.h"
#include "ui/printing/documents/documents.h"
#include "ui/printing/documents/documents_test_support.h"

#include <gtest/gtest.h>

namespace vx::documents {
namespace {

using namespace testing;
using nlohmann::json;

// The font goes in through the stored form, so it passes hydration and the font name check like a
// saved template; the other settings keep the invoice defaults.
html::Node invoiceWithFont(const char* font) {
  json stored = {{"branding", {{"font_family", font}}}};
  return renderTemplate(TemplateKind::invoice, fixtureOrder(), fixtureStore(), stored);
}

TEST(WrapDocument, OneDocumentOfTheSheetsWithTheStylesheetAndNoScripts) {
  std::vector<html::Node> sheets = {
      renderOrder(TemplateKind::invoice, fixtureOrder(), fixtureStore()),
      renderOrder(TemplateKind::packingSlip, fixtureOrder(), fixtureStore())};
  std::string document = wrapDocument(sheets, "Invoice 1042 & co");
  ParsedHtml doc(document);
  EXPECT_EQ(document.rfind("<!DOCTYPE html>", 0), 0u);
  EXPECT_EQ(doc.byTag("title").at(0).text(), "Invoice 1042 & co");
  // The parsed title shows the text a reader gets, while this search of the raw string shows that
  // the ampersand was really escaped in the markup.
  EXPECT_NE(document.find("<title>Invoice 1042 &amp; co</title>"), std::string::npos);
  EXPECT_EQ(doc.byClass("sheet").size(), 2u);
  EXPECT_TRUE(doc.byTag("script").empty());
  EXPECT_TRUE(doc.byTag("link").empty()) << "no stylesheet is fetched";
  auto metas = doc.byTag("meta");
  // The metas are read by position below, charset first and policy second, so the count is
  // asserted before indexing.
  ASSERT_GE(metas.size(), 2u);
  EXPECT_EQ(metas[0].attr("charset"), "utf-8");
  EXPECT_EQ(metas[1].attr("http-equiv"), "Content-Security-Policy");
  EXPECT_NE(metas[1].attr("content").find("default-src 'none'"), std::string::npos);
  std::string css = doc.byTag("style").at(0).text();
  // Both sheets are on A4, so the margins added per document cover only that paper; the letter and
  // receipt rules have to come from the fixed stylesheet.
  for (const char* rule : {"@page a4", "@page letter", "@page receipt", ".sheet + .sheet",
                           "break-before: page", "print-color-adjust: exact"}) {
    EXPECT_NE(css.find(rule), std::string::npos) << rule;
  }
  EXPECT_TRUE(doc.root().byTag("body").at(0).attr("class").empty());
}

TEST(WrapDocument, FontsComeFromTheAppNeverFromOutside) {
  // The packed Plus Jakarta Sans is declared from the app's own /fonts/; Arial needs nothing.
  std::string jakarta = wrapDocument({invoiceWithFont("Plus Jakarta Sans")}, "x");
  EXPECT_NE(jakarta.find("src: url(/fonts/plus-jakarta-sans-latin-400-normal.woff2)"),
            std::string::npos);
  EXPECT_NE(jakarta.find("font-weight: 700"), std::string::npos);
  // A sheet set in Arial quotes only 'Arial' and 'Segoe UI', so nothing in it asks for the packed
  // faces.
  std::string arial = wrapDocument({invoiceWithFont("Arial")}, "x");
  EXPECT_EQ(arial.find("@font-face"), std::string::npos);
  // In the family list checked after this loop, Arial is left out as generic, and the empty font
  // name falls back to the system stack, whose first quoted name is generic too. That leaves two
  // of the four.
  for (const std::string& document : {jakarta, arial}) {
    ParsedHtml doc(document);
    // The only addresses are the fixture's images and the eTIMS link.
    EXPECT_EQ(doc.byTag("style").at(0).text().find("http"), std::string::npos);
  }
  // The font families named by the sheets (the system stack names none of its own).
  EXPECT_EQ(documentFontFamilies({invoiceWithFont("Plus Jakarta Sans"), invoiceWithFont("Arial"),
                                  invoiceWithFont("Noto Serif"), invoiceWithFont("")}),
            (std::vector<std::string>{"Plus Jakarta Sans", "Noto Serif"}));
}

TEST(WrapDocument, FitToWindowScalesWithStylesOnly) {
  std::string fit = wrapDocument(
      {renderOrder(TemplateKind::invoice, fixtureOrder(), fixtureStore())}, "Preview", true);
  ParsedHtml doc(fit);
  EXPECT_EQ(doc.root().byTag("body").at(0).attr("class"), "fit");
  EXPECT_TRUE(doc.byTag("script").empty());
  // A4 is about 794 by 1123 CSS pixels, so 0.80 × (794 + 24) is 654.4 and 0.80 × (1123 + 24) is
  // 917.6, which gives the limits 654 and 917 in the rule below.
  std::string css = doc.byTag("style").at(0).text();
  // A window 640 px wide is below 0.80 × (A4 width + 24) but above 0.75 × it: zoom 0.75 holds.
  EXPECT_NE(css.find("@media screen and (max-width: 654px), screen and (max-height: 917px) { "
                     "body.fit .sheet:not(.letter):not(.receipt) { zoom: 0.75; } }"),
            std::string::npos);
  EXPECT_NE(css.find("body.fit .sheet.receipt { zoom: 0.2; }"), std::string::npos);
  // Printing is always at full size: the scaling rules are screen-only.
  EXPECT_EQ(css.find("@media print { body.fit"), std::string::npos);
}

TEST(Paper, EachKindPrintsOnItsPaper) {
  struct Case {
    TemplateKind kind;
    int receiptWidth;
    const char* paper;
  };
  // The width matters only for the receipt rows; the other kinds stay on A4 with the same 80. A
  // width of 76 gives "80mm", so the number is not simply copied into the paper name.
  const Case cases[] = {
      {TemplateKind::invoice, 80, "a4"},      {TemplateKind::quotation, 80, "a4"},
      {TemplateKind::packingSlip, 80, "a4"},  {TemplateKind::pickList, 80, "a4"},
      {TemplateKind::deliveryNote, 80, "a4"}, {TemplateKind::deliveryManifest, 80, "a4"},
      {TemplateKind::receipt, 80, "80mm"},    {TemplateKind::receipt, 58, "58mm"},
      {TemplateKind::receipt, 76, "80mm"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(paperFor(c.kind, c.receiptWidth), c.paper) << kindKey(c.kind);
  }
  // A saved template chooses its own paper.
  EXPECT_EQ(
      paperFor(hydrateSettings(TemplateKind::invoice, {{"branding", {{"paper_size", "letter"}}}})),
      "letter");
  // The stored paper size wins over the kind: a manifest set to receipt paper follows the roll
  // width of 58.
  EXPECT_EQ(paperFor(hydrateSettings(TemplateKind::deliveryManifest,
                                     {{"branding", {{"paper_size", "receipt"}}}}),
                     58),
            "58mm");
}

TEST(PrintHtml, PrintsThroughTheRuntimeAndAnswersTheOutcome) {
  // Printing goes through the app's runtime, so a minimal screen is opened first; its content
  // plays no part in the checks.
  vx::testing::ScreenHarness h([](ui::RouteTable& routes) {
    routes.add("index", [](const ui::RouteMatch&) {
      struct Blank final : ui::Screen {
        html::Node render() override { return html::div("Orders"); }
      };
      return std::make_unique<Blank>();
    });
  });
  h.open("/");
  std::string document =
      wrapDocument({renderOrder(TemplateKind::receipt, fixtureOrder(), fixtureStore())}, "Receipt");
  std::optional<bool> printed;
  // The lambda captures nothing on purpose of lifetime: its parameters are kept in the coroutine's
  // frame, whereas captures would die with the temporary lambda at the end of this statement. The
  // result is written through a reference, so printed must outlive the task.
  h.app().spawn([](std::string doc, std::optional<bool>& out) -> ui::Task<void> {
    out = co_await printHTML(std::move(doc), paperFor(TemplateKind::receipt));
  }(document, printed));
  h.idle();
  // An empty optional would mean that the task never finished, which differs from a print that
  // reported false.
  ASSERT_EQ(printed, true);
  auto prints = h.view().effectsOfKind("print");
  ASSERT_EQ(prints.size(), 1u);
  EXPECT_EQ(prints[0]["paper"], "80mm");
  // The page receives the wrapped document unchanged, character for character.
  EXPECT_EQ(prints[0]["html"], document);

  // A print the page could not carry out is reported as such.
  h.view().scriptEffect("print", {{"ok", false}});
  // Cleared so that the value checked below can only come from the second print.
  printed.reset();
  h.app().spawn([](std::string doc, std::optional<bool>& out) -> ui::Task<void> {
    out = co_await printHTML(std::move(doc), "a4");
  }(document, printed));
  h.idle();
  EXPECT_EQ(printed, false);
}

} // namespace
} // namespace vx::documents
