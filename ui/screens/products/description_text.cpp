/*
 * Parses description markup with Gumbo and flattens the body into lines of plain text. walk() goes
 * through the tree in document order and tells a TextWriter about text, line breaks and block
 * edges. The writer holds the line being built and the finished lines, and finish() joins them at
 * the end.
 */
#include "ui/screens/products/description_text.h"

#include "ui/screens/components/description_sanitizer.h"

#include <gumbo.h>
#include <memory>
#include <vector>

namespace vx::products {

namespace {

// List items and line breaks are absent because walk() handles them itself, without a blank line
// around them.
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
        // A run of whitespace is only remembered, and becomes one space when more text follows.
        // Spaces at the start or end of a line therefore vanish.
        pendingSpace_ = !line_.empty();
      } else {
        if (pendingSpace_) line_ += ' ';
        pendingSpace_ = false;
        line_ += c;
      }
    }
  }
  void lineBreak() {
    // Also stores an empty line, so two breaks in a row leave a blank line: "A<br><br>B" gives A,
    // an empty line, then B.
    lines_.push_back(line_);
    line_.clear();
    pendingSpace_ = false;
  }
  void startLine() {
    if (!line_.empty()) lineBreak();
  }
  void blockBreak() {
    if (!line_.empty()) lineBreak();
    // Adds a blank line only after a non-empty one, so the end of one paragraph and the start of
    // the next make a single gap: "<p>A</p><p>B</p>" becomes A, "", B.
    if (!lines_.empty() && !lines_.back().empty()) lines_.push_back("");
  }
  void raw(std::string_view t) {
    if (pendingSpace_) line_ += ' ';
    pendingSpace_ = false;
    line_ += t;
  }
  std::string finish() {
    if (!line_.empty()) lineBreak();
    // The last block leaves an empty line behind it, which must not end the text.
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
  // Bounds the recursion on deeply nested markup; content below this depth is left out.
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
  // The early return still frees the parse tree through the pointer's deleter. The writer copies
  // text, so its result outlives the tree.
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
