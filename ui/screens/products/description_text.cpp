#include "ui/screens/products/description_text.h"

#include "ui/runtime/html.h"
#include "ui/screens/components/description_sanitizer.h"

#include <gumbo.h>
#include <memory>
#include <vector>

namespace vx::products {

namespace {

std::vector<std::string> linesOf(std::string_view text) {
  std::vector<std::string> lines;
  std::string line;
  for (char c : text) {
    if (c == '\r') continue;
    if (c == '\n') {
      lines.push_back(line);
      line.clear();
    } else {
      line += c;
    }
  }
  lines.push_back(line);
  return lines;
}

bool blank(const std::string& line) {
  return line.find_first_not_of(" \t") == std::string::npos;
}

std::string trimmed(const std::string& s) {
  auto b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return "";
  return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

bool isBullet(const std::string& line) {
  std::string t = trimmed(line);
  return t.size() >= 2 && (t[0] == '-' || t[0] == '*') && t[1] == ' ';
}

// Escaped text with **bold** marks made into <strong>; an unclosed mark stays as typed.
std::string inlineMarkup(const std::string& text) {
  std::string out;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t open = text.find("**", at);
    std::size_t close = open == std::string::npos ? open : text.find("**", open + 2);
    if (close == std::string::npos) {
      html::escapeInto(out, std::string_view(text).substr(at));
      break;
    }
    html::escapeInto(out, std::string_view(text).substr(at, open - at));
    out += "<strong>";
    html::escapeInto(out, std::string_view(text).substr(open + 2, close - open - 2));
    out += "</strong>";
    at = close + 2;
  }
  return out;
}

} // namespace

std::string textToDescription(std::string_view text) {
  std::vector<std::string> lines = linesOf(text);
  std::string out;
  std::size_t i = 0;
  while (i < lines.size()) {
    if (blank(lines[i])) {
      ++i;
      continue;
    }
    if (isBullet(lines[i])) {
      out += "<ul>";
      while (i < lines.size() && isBullet(lines[i])) {
        out += "<li>" + inlineMarkup(trimmed(trimmed(lines[i]).substr(2))) + "</li>";
        ++i;
      }
      out += "</ul>";
      continue;
    }
    out += "<p>";
    bool first = true;
    while (i < lines.size() && !blank(lines[i]) && !isBullet(lines[i])) {
      if (!first) out += "<br>";
      out += inlineMarkup(trimmed(lines[i]));
      first = false;
      ++i;
    }
    out += "</p>";
  }
  return out;
}

namespace {

bool isBlock(GumboTag tag) {
  switch (tag) {
  case GUMBO_TAG_P:
  case GUMBO_TAG_DIV:
  case GUMBO_TAG_H1:
  case GUMBO_TAG_H2:
  case GUMBO_TAG_H3:
  case GUMBO_TAG_H4:
  case GUMBO_TAG_H5:
  case GUMBO_TAG_H6:
  case GUMBO_TAG_BLOCKQUOTE:
  case GUMBO_TAG_PRE:
  case GUMBO_TAG_UL:
  case GUMBO_TAG_OL:
  case GUMBO_TAG_TABLE:
  case GUMBO_TAG_TR:
  case GUMBO_TAG_FIGURE:
  case GUMBO_TAG_HR:
    return true;
  default:
    return false;
  }
}

class TextWriter {
public:
  void text(std::string_view t) {
    for (char c : t) {
      bool space = c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
      if (space) {
        pendingSpace_ = !line_.empty();
      } else {
        if (pendingSpace_) line_ += ' ';
        pendingSpace_ = false;
        line_ += c;
      }
    }
  }
  void lineBreak() {
    lines_.push_back(line_);
    line_.clear();
    pendingSpace_ = false;
  }
  void startLine() {
    if (!line_.empty()) lineBreak();
  }
  void blockBreak() {
    if (!line_.empty()) lineBreak();
    if (!lines_.empty() && !lines_.back().empty()) lines_.push_back("");
  }
  void raw(std::string_view t) {
    if (pendingSpace_) line_ += ' ';
    pendingSpace_ = false;
    line_ += t;
  }
  std::string finish() {
    if (!line_.empty()) lineBreak();
    while (!lines_.empty() && lines_.back().empty())
      lines_.pop_back();
    std::string out;
    for (std::size_t i = 0; i < lines_.size(); ++i)
      out += (i ? "\n" : "") + lines_[i];
    return out;
  }

private:
  std::vector<std::string> lines_;
  std::string line_;
  bool pendingSpace_ = false;
};

void walk(const GumboNode* node, TextWriter& w, int depth) {
  if (depth > 200) return;
  const GumboVector& children = node->v.element.children;
  for (unsigned i = 0; i < children.length; ++i) {
    const auto* child = static_cast<const GumboNode*>(children.data[i]);
    if (child->type == GUMBO_NODE_TEXT || child->type == GUMBO_NODE_WHITESPACE ||
        child->type == GUMBO_NODE_CDATA) {
      w.text(child->v.text.text);
      continue;
    }
    if (child->type != GUMBO_NODE_ELEMENT) continue;
    GumboTag tag = child->v.element.tag;
    if (tag == GUMBO_TAG_SCRIPT || tag == GUMBO_TAG_STYLE || tag == GUMBO_TAG_TEMPLATE ||
        child->v.element.tag_namespace != GUMBO_NAMESPACE_HTML)
      continue;
    if (tag == GUMBO_TAG_BR) {
      w.lineBreak();
    } else if (tag == GUMBO_TAG_LI) {
      w.startLine();
      w.raw("- ");
      walk(child, w, depth + 1);
      w.lineBreak();
    } else if (tag == GUMBO_TAG_STRONG || tag == GUMBO_TAG_B) {
      w.raw("**");
      walk(child, w, depth + 1);
      w.raw("**");
    } else if (isBlock(tag)) {
      w.blockBreak();
      walk(child, w, depth + 1);
      w.blockBreak();
    } else {
      walk(child, w, depth + 1);
    }
  }
}

} // namespace

std::string descriptionToText(std::string_view markup) {
  if (markup.empty() || !components::isShowableDescription(markup)) return {};
  std::unique_ptr<GumboOutput, void (*)(GumboOutput*)> output(
      gumbo_parse_with_options(&kGumboDefaultOptions, markup.data(), markup.size()),
      [](GumboOutput* o) { gumbo_destroy_output(&kGumboDefaultOptions, o); });
  if (!output || output->root->type != GUMBO_NODE_ELEMENT) return {};
  TextWriter w;
  const GumboVector& top = output->root->v.element.children;
  for (unsigned i = 0; i < top.length; ++i) {
    const auto* child = static_cast<const GumboNode*>(top.data[i]);
    if (child->type == GUMBO_NODE_ELEMENT && child->v.element.tag == GUMBO_TAG_BODY)
      walk(child, w, 0);
  }
  return w.finish();
}

} // namespace vx::products
