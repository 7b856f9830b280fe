/*
 * Holds the stylesheet of the printed documents, the font faces that go with it and a generator
 * for rules that shrink a sheet to the preview window. The three texts meet only through
 * selectors: the renderers write the class names, PRINT_CSS styles them, and fitToWindowCss() adds
 * zoom rules that work under a body with the class fit. The paper sizes stand in both PRINT_CSS,
 * in millimetres, and fitToWindowCss(), in pixels, so a changed size has to be changed in both.
 */
#include "ui/printing/documents/print_css.h"

#include <fmt/format.h>

namespace vx::documents {

// A sheet is A4 unless it also has the class letter or receipt, which swap the named page and the
// width. Values such as var(--accent, ...) come from custom properties, with the second part used
// when none is set. Order matters between rules of equal weight: "table.totals" must stay below
// ".sheet table", or the totals would stretch from 50% to the full width. Likewise the media
// blocks stand last to override the base rules. Some classes the renderers write, such as split or
// bill-to, have no rule here and rely on the general ones.
const std::string_view PRINT_CSS = R"css(
@page a4 { size: A4; margin: 0; }
@page letter { size: letter; margin: 0; }
@page receipt { margin: 0; }
*, *::before, *::after { box-sizing: border-box; }
html, body { margin: 0; padding: 0; }
body { background: #eef0f1; }
.sheet {
  page: a4;
  position: relative;
  width: 210mm;
  min-height: 297mm;
  padding: var(--page-padding, 16mm);
  margin: 0 auto;
  background: #fff;
  color: var(--text, #1a1c1d);
  font-family: var(--font-family, sans-serif);
  font-size: var(--body-size, 12px);
  line-height: 1.4;
  -webkit-print-color-adjust: exact;
  print-color-adjust: exact;
}
.sheet.letter { page: letter; width: 215.9mm; min-height: 279.4mm; }
.sheet.receipt {
  page: receipt;
  width: 80mm;
  max-width: 100%;
  min-height: 0;
  padding: var(--page-padding, 6mm);
  line-height: 1.35;
}
.sheet h1, .sheet h2, .sheet h3, .sheet p { margin: 0; }
.sheet img { max-width: 100%; }
.sheet .muted, .sheet .label { color: var(--muted, #8c9196); }
.sheet .label, .sheet .kicker, .sheet .party-label, .sheet th {
  letter-spacing: var(--label-spacing, 0.6px);
}
.sheet .kicker, .sheet .party-label {
  color: var(--muted, #8c9196);
  text-transform: uppercase;
  font-weight: 600;
}

/* Header */
.doc-header { display: flex; justify-content: space-between; align-items: flex-start; gap: 24px; margin-bottom: 16px; }
.doc-header.stacked, .doc-header.centered { flex-direction: column; gap: 12px; }
.doc-header.centered { align-items: center; text-align: center; }
.brand-col { display: flex; flex-direction: column; gap: 8px; }
.brand-col.center { align-items: center; text-align: center; }
.title-col { text-align: right; }
.doc-header.stacked .title-col, .doc-header.stacked .title-block { text-align: left; }
.doc-header.centered .title-block { text-align: center; }
.sheet .doc-number {
  font-size: var(--heading-size, 22px);
  font-weight: var(--heading-weight, 700);
  color: var(--accent, #1a1c1d);
  line-height: 1.2;
  margin: 2px 0 4px;
}
.doc-date { margin-top: 2px; }
.badge-line { margin-top: 6px; }
.seller .store-name { font-weight: 700; font-size: 1.15em; }
.tagline { color: var(--muted, #8c9196); font-style: italic; }
.logo { display: flex; align-items: center; width: var(--logo-max-w, 120px); height: var(--logo-max-h, 42px); }
.logo.center { justify-content: center; }
.logo img { max-width: 100%; max-height: 100%; object-fit: contain; }
.logo-placeholder {
  display: flex; align-items: center; justify-content: center;
  background: #e4e5e7; color: #5c5f62; font-weight: 700; border-radius: 6px;
}
.kind-line { text-align: right; margin: -8px 0 12px; }

/* Customer */
.parties { display: flex; gap: 24px; margin: 0 0 12px; }
.party { flex: 1; padding: 10px 12px; background: var(--section-bg, #fafbfb); border: 1px solid var(--border, #e4e5e7); border-radius: 6px; }
.party-label { font-size: 0.8em; margin-bottom: 4px; }
.address div:first-child { font-weight: 600; }

/* Tables */
.sheet table { width: 100%; border-collapse: collapse; }
.sheet th, .sheet td { padding: 10px 8px; border-bottom: 1px solid var(--border, #e4e5e7); text-align: left; vertical-align: top; }
.sheet th { background: var(--table-head-bg, #fff); color: var(--muted, #8c9196); font-size: 0.8em; font-weight: 600; text-transform: uppercase; white-space: nowrap; }
.sheet .num { text-align: right; font-variant-numeric: tabular-nums; white-space: nowrap; }
.sheet th.num { text-align: right; }
.sheet tr.total td { border-top: 2px solid var(--accent, #1a1c1d); border-bottom: 0; font-size: var(--totals-size, 14px); font-weight: 700; }
.sheet td.empty { text-align: center; color: var(--muted, #8c9196); }
.sheet .section-title { font-size: 1.05em; font-weight: var(--heading-weight, 700); margin: 14px 0 4px; }
.item-cell { display: flex; gap: 8px; align-items: center; }
.thumb { width: 40px; height: 40px; object-fit: cover; border-radius: 4px; border: 1px solid var(--border, #e4e5e7); flex: none; }
.variant, .r-sub { color: var(--muted, #8c9196); font-size: 0.9em; }
.sku { color: var(--muted, #8c9196); }
.line-no { width: 1%; color: var(--muted, #8c9196); }
table.totals { width: 50%; margin: 12px 0 0 auto; }
table.totals td { padding: 6px 8px; border-bottom: 0; }
table.totals tr.total td { padding-top: 10px; }
table.totals tr.paid-via td { color: var(--muted, #8c9196); }

/* Badges */
.badge { display: inline-block; padding: 2px 8px; border-radius: 999px; font-size: 0.75em; font-weight: 700; text-transform: uppercase; letter-spacing: var(--label-spacing, 0.6px); }
.badge.paid { background: #e4f3e5; color: #1a7d25; }
.badge.pending { background: #fff4e4; color: #916a00; }
.badge.refunded { background: #ffe9e8; color: #b42318; }

/* Blocks */
.block { margin-top: 12px; break-inside: avoid; }
.block-frame { background: var(--section-bg, #fafbfb); border: 1px solid var(--border, #e4e5e7); border-radius: 6px; padding: 10px 12px; }
.sheet .block-title { font-size: 1em; font-weight: var(--heading-weight, 700); margin-bottom: 4px; }
.block-body { white-space: pre-line; }
.kv { display: grid; grid-template-columns: max-content 1fr; gap: 3px 12px; margin: 0; }
.kv dt { color: var(--muted, #8c9196); }
.kv dd { margin: 0; }
.signature { width: 60%; margin-top: 36px; break-inside: avoid; }
.signature-line { border-bottom: 1px solid var(--text, #1a1c1d); height: 28px; }
.signature-label { color: var(--muted, #8c9196); font-size: 0.9em; margin-top: 4px; }
.align-left { text-align: left; }
.align-center { text-align: center; }
.align-right { text-align: right; }
.image-block img { display: inline-block; height: auto; }
.qr-code, .qr-placeholder { display: inline-block; vertical-align: top; }
.qr-code svg { display: block; width: 100%; height: 100%; }
.qr-placeholder { display: inline-flex; align-items: center; justify-content: center; border: 2px dashed var(--border, #e4e5e7); color: var(--muted, #8c9196); font-weight: 700; }
.qr-caption { color: var(--muted, #8c9196); font-size: 0.9em; margin-top: 4px; }
.qr-block { margin: 8px 0; }
.two-col { display: flex; gap: 16px; }
.two-col .col { flex: 1; }
.mono { font-family: ui-monospace, SFMono-Regular, Menlo, Consolas, "DejaVu Sans Mono", monospace; font-size: 0.9em; }
.etims-body { display: flex; justify-content: space-between; align-items: center; gap: 16px; }
.etims-body .qr-block { margin: 0; flex: none; }
.etims-facts { display: flex; flex-direction: column; gap: 2px; flex: 1; min-width: 0; }
.etims-provisional { font-weight: 700; color: #b42318; margin: 2px 0 4px; }
.etims-link { word-break: break-all; margin-top: 6px; }
.etims-verify { margin-top: 6px; }
.etims-verify a { color: var(--accent, #1a1c1d); }
.sheet.receipt .etims-body { flex-direction: column; align-items: stretch; gap: 8px; }
.sheet.receipt .etims-body .qr-block, .sheet.receipt .etims-link, .sheet.receipt .etims-verify { text-align: center; }
.notes p { white-space: pre-line; }
.notes { break-inside: avoid; }

/* Footer */
.doc-footer { margin-top: 18px; padding-top: 10px; border-top: 1px solid var(--border, #e4e5e7); text-align: center; color: var(--muted, #8c9196); }
.thank-you { color: var(--text, #1a1c1d); font-weight: 600; font-size: 1.1em; margin-bottom: 2px; }

/* Receipt paper */
.divider { border-top: 1px dashed var(--border, #e4e5e7); margin: 8px 0; }
.sheet.receipt .divider { border-top-color: var(--text, #1a1c1d); }
.r-head { display: flex; flex-direction: column; align-items: center; text-align: center; gap: 2px; }
.r-head.left { align-items: flex-start; text-align: left; }
.r-store-name { font-weight: 700; font-size: var(--heading-size, 14px); line-height: 1.2; }
.r-customer-name { font-weight: 600; }
.r-center { text-align: center; }
.r-help { font-size: 10px; color: var(--muted, #8c9196); margin-top: 4px; }
.r-paid-via { margin: 4px 0; }
.sheet.receipt th, .sheet.receipt td { padding: 4px 2px; }
.sheet.receipt .r-sub { font-size: 10px; }
.sheet.receipt .r-items td { border-bottom: 0; }
.sheet.receipt .r-items tfoot td { padding-top: 2px; padding-bottom: 2px; }
.sheet.receipt tr.total td { border-top-width: 1px; }
.sheet.receipt .two-col { flex-direction: column; gap: 6px; }
.sheet.receipt .block-frame { padding: 6px 8px; }
.sheet.receipt .thank-you { margin-top: 10px; }
.sheet.receipt .signature { width: 100%; margin-top: 24px; }

/* Delivery manifest */
.manifest-store { font-weight: 700; font-size: 16px; }
.rider-fields { display: flex; gap: 24px; margin: 0 0 16px; }
.rider-field { flex: 1; display: flex; gap: 8px; align-items: flex-end; }
.write-line { display: inline-block; flex: 1; min-width: 80px; border-bottom: 1px solid var(--text, #1a1c1d); height: 1.3em; }
.sign-cell { min-width: 90px; }
.sign-cell .write-line { width: 100%; }
.manifest-table td.summary { font-size: 0.9em; }
.manifest-table td.phone { white-space: nowrap; }
.manifest-signatures { display: flex; gap: 32px; margin-top: 36px; break-inside: avoid; }
.manifest-signatures .signature { flex: 1; margin-top: 0; }
.sheet.receipt .manifest-signatures { flex-direction: column; gap: 12px; margin-top: 20px; }
.stop { padding: 6px 0; border-bottom: 1px dashed var(--border, #e4e5e7); break-inside: avoid; }
.stop .signature { margin-top: 14px; }

@media screen {
  body { padding: 1px 0; }
  .sheet { margin: 12mm auto; box-shadow: 0 1px 3px rgba(0, 0, 0, 0.12), 0 8px 24px rgba(0, 0, 0, 0.08); }
}
/* A window as narrow as a roll is the print path measuring the receipt: no margins to measure. */
@media screen and (max-width: 100mm) {
  body { padding: 0; background: #fff; }
  .sheet.receipt { margin: 0 auto; box-shadow: none; }
}
@media print {
  html, body { background: #fff; }
  .sheet { margin: 0; box-shadow: none; min-height: 0; }
  /* Full pages take their margins from the page (see the @page rules after this sheet), so
     that a sheet running onto a second page has its margins there too. */
  .sheet:not(.receipt) { width: auto; padding: 0; }
  .sheet + .sheet { break-before: page; }
  * { -webkit-print-color-adjust: exact; print-color-adjust: exact; }
}
)css";

// Weights 400, 600 and 700, each split into an extended Latin and a basic Latin file. The
// unicode-range lets the browser load a file only when the text needs it; the dash and the middle
// dot that page_sheet.cpp prints lie in the basic one. Where ranges overlap, as at U+0304, the
// later face wins, so the basic file follows the extended one. With font-display: block the text
// waits briefly for the font instead of showing a substitute at once. The addresses start at the
// root, so /fonts/ must be reachable from wherever the document is loaded.
const std::string_view PACKED_FONT_FACES = R"css(
@font-face { font-family: "Plus Jakarta Sans"; font-style: normal; font-weight: 400; font-display: block; src: url(/fonts/plus-jakarta-sans-latin-ext-400-normal.woff2) format("woff2"); unicode-range: U+0100-02BA,U+02BD-02C5,U+02C7-02CC,U+02CE-02D7,U+02DD-02FF,U+0304,U+0308,U+0329,U+1D00-1DBF,U+1E00-1E9F,U+1EF2-1EFF,U+2020,U+20A0-20AB,U+20AD-20C0,U+2113,U+2C60-2C7F,U+A720-A7FF; }
@font-face { font-family: "Plus Jakarta Sans"; font-style: normal; font-weight: 400; font-display: block; src: url(/fonts/plus-jakarta-sans-latin-400-normal.woff2) format("woff2"); unicode-range: U+0000-00FF,U+0131,U+0152-0153,U+02BB-02BC,U+02C6,U+02DA,U+02DC,U+0304,U+0308,U+0329,U+2000-206F,U+20AC,U+2122,U+2191,U+2193,U+2212,U+2215,U+FEFF,U+FFFD; }
@font-face { font-family: "Plus Jakarta Sans"; font-style: normal; font-weight: 600; font-display: block; src: url(/fonts/plus-jakarta-sans-latin-ext-600-normal.woff2) format("woff2"); unicode-range: U+0100-02BA,U+02BD-02C5,U+02C7-02CC,U+02CE-02D7,U+02DD-02FF,U+0304,U+0308,U+0329,U+1D00-1DBF,U+1E00-1E9F,U+1EF2-1EFF,U+2020,U+20A0-20AB,U+20AD-20C0,U+2113,U+2C60-2C7F,U+A720-A7FF; }
@font-face { font-family: "Plus Jakarta Sans"; font-style: normal; font-weight: 600; font-display: block; src: url(/fonts/plus-jakarta-sans-latin-600-normal.woff2) format("woff2"); unicode-range: U+0000-00FF,U+0131,U+0152-0153,U+02BB-02BC,U+02C6,U+02DA,U+02DC,U+0304,U+0308,U+0329,U+2000-206F,U+20AC,U+2122,U+2191,U+2193,U+2212,U+2215,U+FEFF,U+FFFD; }
@font-face { font-family: "Plus Jakarta Sans"; font-style: normal; font-weight: 700; font-display: block; src: url(/fonts/plus-jakarta-sans-latin-ext-700-normal.woff2) format("woff2"); unicode-range: U+0100-02BA,U+02BD-02C5,U+02C7-02CC,U+02CE-02D7,U+02DD-02FF,U+0304,U+0308,U+0329,U+1D00-1DBF,U+1E00-1E9F,U+1EF2-1EFF,U+2020,U+20A0-20AB,U+20AD-20C0,U+2113,U+2C60-2C7F,U+A720-A7FF; }
@font-face { font-family: "Plus Jakarta Sans"; font-style: normal; font-weight: 700; font-display: block; src: url(/fonts/plus-jakarta-sans-latin-700-normal.woff2) format("woff2"); unicode-range: U+0000-00FF,U+0131,U+0152-0153,U+02BB-02BC,U+02C6,U+02DA,U+02DC,U+0304,U+0308,U+0329,U+2000-206F,U+20AC,U+2122,U+2191,U+2193,U+2212,U+2215,U+FEFF,U+FFFD; }
)css";

// Builds plain CSS, so the browser picks the zoom itself as the window changes, with no script
// measuring. For each of three papers it writes 16 media rules, from 95% down to 20% in steps of
// 5. They apply on screen and under body.fit only, so printing keeps the true size. A window too
// small even for 20% keeps that zoom, and the sheet then runs over its edge.
std::string fitToWindowCss() {
  // Sheet sizes in CSS pixels (96 per inch) with the 12 px margin each side that the preview
  // gives them. Receipts have no fixed height: they fit the width only.
  struct Paper {
    // Put after "body.fit" in the rule, so it must match the sheet element itself and not
    // something around it.
    const char* selector;
    // Space the sheet needs at full size, both side margins included: 210 mm are 793.7 px, and
    // with 24 px of margins 817.7.
    double width;
    double height; // 0: width only
  };
  // A4 has no class of its own and is matched as a sheet that is neither letter nor receipt. With
  // a bare ".sheet" its height limits would also reach receipts and shrink a long one to suit a
  // page height it does not have. Letter is 8.5 by 11 inches, so 816 by 1056 px, and the 80 mm
  // roll is 302.4 px wide.
  static constexpr Paper papers[] = {
      {".sheet:not(.letter):not(.receipt)", 793.7 + 24, 1122.5 + 24},
      {".sheet.letter", 816 + 24, 1056 + 24},
      {".sheet.receipt", 302.4 + 24, 0},
  };
  // Replaces the 12mm screen margin of PRINT_CSS, and wins over it by the more specific selector.
  // The 12 px here are the same that the table above counts as + 24, so the two must change
  // together or the limits no longer match the space used.
  std::string css = "@media screen {\n  body.fit .sheet { margin: 12px auto; }\n}\n";
  for (const auto& paper : papers) {
    // Each step applies below the size at which the step above it no longer fits; later rules
    // win, so the smallest step that is needed holds.
    for (int step = 95; step >= 20; step -= 5) {
      // Size of the step before this one, where 95 follows full size. For A4 at 817.7 px, step 95
      // starts at 818 px, step 90 at 777 and step 85 at 736. A window 770 px wide meets the first
      // two, and the later one sets the zoom to 0.9; the sheet then needs 735.9 px and fits.
      double scale = (step + 5) / 100.0;
      // Limits are rounded to whole pixels, so a step may start up to half a pixel early or late.
      std::string query = fmt::format("screen and (max-width: {:.0f}px)", paper.width * scale);
      // The comma means "or": being too narrow or too low is enough to shrink the sheet. Letter
      // needs 1080 px of height, so a window 1000 px high meets the limits 1080 and 1026 but not
      // 972, and gets 0.9 however wide it is. The words "screen and" are repeated because each
      // part of the list is a query of its own, and the second would otherwise hold for print too.
      if (paper.height > 0) {
        query += fmt::format(", screen and (max-height: {:.0f}px)", paper.height * scale);
      }
      // Doubled braces come out as single ones in the CSS, while single ones take the arguments.
      // Dividing by 100.0 keeps the fraction, where 95 / 100 in integers would give a zoom of 0.
      // The number is written with a decimal point whatever the locale, as CSS requires.
      css += fmt::format("@media {} {{ body.fit {} {{ zoom: {}; }} }}\n", query, paper.selector,
                         step / 100.0);
    }
  }
  return css;
}

} // namespace vx::documents
