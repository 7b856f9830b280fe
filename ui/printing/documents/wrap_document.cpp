#include "ui/printing/documents/wrap_document.h"

#include "ui/printing/documents/print_css.h"
#include "ui/runtime/record_text.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>

namespace vx::documents {

namespace {

bool isGeneric(std::string_view family) {
  static constexpr std::array generic = {
      "-apple-system", "blinkmacsystemfont", "segoe ui", "helvetica", "arial", "sans-serif",
      "serif",         "monospace",          "inherit",  "system-ui"};
  std::string name = lowered(family);
  return std::find(generic.begin(), generic.end(), name) != generic.end();
}

// Every quoted family of the --font-family value of the node's style, in order.
void collectQuoted(const html::Node& node, std::vector<std::string>& firstNames,
                   std::vector<std::string>& allNames) {
  if (node.kind() != html::Node::Kind::Element) {
    for (const auto& child : node.children())
      collectQuoted(child, firstNames, allNames);
    return;
  }
  if (const std::string* style = node.attr("style")) {
    std::string_view css = *style;
    auto at = css.find("--font-family:");
    if (at != std::string_view::npos) {
      std::string_view value = css.substr(at + 14);
      value = value.substr(0, value.find(';'));
      bool first = true;
      for (std::size_t open = value.find('\''); open != std::string_view::npos;
           open = value.find('\'')) {
        auto close = value.find('\'', open + 1);
        if (close == std::string_view::npos) break;
        std::string name(value.substr(open + 1, close - open - 1));
        if (first) firstNames.push_back(name);
        first = false;
        allNames.push_back(std::move(name));
        value.remove_prefix(close + 1);
      }
    }
  }
  for (const auto& child : node.children())
    collectQuoted(child, firstNames, allNames);
}

bool usesPackedFont(const std::vector<html::Node>& sheets) {
  std::vector<std::string> first;
  std::vector<std::string> all;
  for (const auto& sheet : sheets)
    collectQuoted(sheet, first, all);
  return std::any_of(all.begin(), all.end(),
                     [](const std::string& name) { return lowered(name) == "plus jakarta sans"; });
}

// The sheet elements among the nodes (a sheet may sit inside a wrapper), in order.
void collectSheets(const html::Node& node, std::vector<const html::Node*>& out) {
  if (node.kind() == html::Node::Kind::Element) {
    const std::string* klass = node.attr("class");
    if (klass && (*klass == "sheet" || klass->rfind("sheet ", 0) == 0)) {
      out.push_back(&node);
      return;
    }
  }
  for (const auto& child : node.children())
    collectSheets(child, out);
}

// The page padding a sheet asks for ("--page-padding:16mm"), when it is a plain number.
std::optional<std::string> pagePadding(const html::Node& sheet) {
  const std::string* style = sheet.attr("style");
  if (!style) return std::nullopt;
  static constexpr std::string_view key = "--page-padding:";
  auto at = style->find(key);
  if (at == std::string::npos) return std::nullopt;
  std::string value;
  for (std::size_t i = at + key.size(); i < style->size(); ++i) {
    char c = (*style)[i];
    if (!std::isdigit(static_cast<unsigned char>(c)) && c != '.') break;
    value += c;
  }
  if (value.empty() || value.size() > 8 ||
      style->compare(at + key.size() + value.size(), 2, "mm") != 0) {
    return std::nullopt;
  }
  return value + "mm";
}

// Full pages print their padding as the page's margins (every page, not only the first), so
// each paper's @page gets the margin of its first sheet.
std::string pageMargins(const std::vector<html::Node>& nodes) {
  std::vector<const html::Node*> sheets;
  for (const auto& node : nodes)
    collectSheets(node, sheets);
  std::string css;
  for (const char* paper : {"a4", "letter"}) {
    for (const html::Node* sheet : sheets) {
      const std::string& klass = *sheet->attr("class");
      bool receipt = klass.find("receipt") != std::string::npos;
      bool letter = klass.find("letter") != std::string::npos;
      if (receipt || letter != (std::string_view(paper) == "letter")) continue;
      css += "@page ";
      css += paper;
      css += " { margin: ";
      css += pagePadding(*sheet).value_or("16mm");
      css += "; }\n";
      break;
    }
  }
  return css;
}

// Scripts, frames, plug-ins, forms and stylesheet imports are refused even if some markup slipped
// through; images load from the web or data: addresses, fonts only from the app itself.
constexpr std::string_view kContentPolicy =
    "default-src 'none'; img-src https: http: data:; style-src 'unsafe-inline'; font-src 'self'; "
    "form-action 'none'; base-uri 'none'";

} // namespace

std::vector<std::string> documentFontFamilies(const std::vector<html::Node>& sheets) {
  std::vector<std::string> first;
  std::vector<std::string> all;
  for (const auto& sheet : sheets)
    collectQuoted(sheet, first, all);
  std::vector<std::string> out;
  for (auto& name : first) {
    if (isGeneric(name) || std::find(out.begin(), out.end(), name) != out.end()) continue;
    out.push_back(std::move(name));
  }
  return out;
}

std::string wrapDocument(const std::vector<html::Node>& sheets, std::string_view title,
                         bool fitToWindow) {
  // The skeleton is this program's own markup; the title is escaped and the sheets come from the
  // HTML builder, which escaped every value in them.
  std::string out = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">"
                    "<meta http-equiv=\"Content-Security-Policy\" content=\"";
  out += kContentPolicy;
  out += "\"><meta name=\"viewport\" content=\"width=device-width, initial-scale=1\"><title>";
  html::escapeInto(out, title);
  out += "</title><style>";
  if (usesPackedFont(sheets)) out += PACKED_FONT_FACES;
  out += PRINT_CSS;
  out += pageMargins(sheets);
  if (fitToWindow) out += fitToWindowCss();
  out += "</style></head><body";
  if (fitToWindow) out += " class=\"fit\"";
  out += ">\n";
  for (const auto& sheet : sheets) {
    sheet.write(out, nullptr);
    out += '\n';
  }
  out += "</body></html>\n";
  return out;
}

} // namespace vx::documents
