/*
 * Parses a description's HTML into a tree and writes a new string from it, so no markup is copied
 * through as it stands. sanitizeDescription() checks the limits, lets gumbo build the tree and
 * hands its body to writeChildren(), which asks treatmentOf() about each HTML element and
 * openTag() about its attributes. Text and attribute values go through html::escapeInto(). The
 * tree has to outlive the walk, because tags, values and text are read straight from it.
 */
#include "ui/screens/components/description_sanitizer.h"

#include "ui/runtime/html.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <gumbo.h>
#include <initializer_list>
#include <memory>
#include <vector>

namespace vx::components {

namespace {

// Keep writes the tag and walks the content, Unwrap walks the content without the tag, and Drop
// skips the element with everything inside it.
enum class Treatment { Keep, Unwrap, Drop };

// Decides by the tag alone. A tag that is not listed, such as font or marquee, is unwrapped and
// its text still shows, so an element whose content must not appear has to be named under Drop.
// One added to Keep is written without attributes until openTag() allows some.
Treatment treatmentOf(GumboTag tag) {
  switch (tag) {
  case GUMBO_TAG_P:
  case GUMBO_TAG_BR:
  case GUMBO_TAG_STRONG:
  case GUMBO_TAG_B:
  case GUMBO_TAG_EM:
  case GUMBO_TAG_I:
  case GUMBO_TAG_U:
  case GUMBO_TAG_S:
  case GUMBO_TAG_STRIKE:
  case GUMBO_TAG_DEL:
  case GUMBO_TAG_INS:
  case GUMBO_TAG_SUB:
  case GUMBO_TAG_SUP:
  case GUMBO_TAG_SMALL:
  case GUMBO_TAG_MARK:
  case GUMBO_TAG_H1:
  case GUMBO_TAG_H2:
  case GUMBO_TAG_H3:
  case GUMBO_TAG_H4:
  case GUMBO_TAG_H5:
  case GUMBO_TAG_H6:
  case GUMBO_TAG_UL:
  case GUMBO_TAG_OL:
  case GUMBO_TAG_LI:
  case GUMBO_TAG_DL:
  case GUMBO_TAG_DT:
  case GUMBO_TAG_DD:
  case GUMBO_TAG_BLOCKQUOTE:
  case GUMBO_TAG_PRE:
  case GUMBO_TAG_CODE:
  case GUMBO_TAG_HR:
  case GUMBO_TAG_DIV:
  case GUMBO_TAG_SPAN:
  case GUMBO_TAG_TABLE:
  case GUMBO_TAG_CAPTION:
  case GUMBO_TAG_THEAD:
  case GUMBO_TAG_TBODY:
  case GUMBO_TAG_TFOOT:
  case GUMBO_TAG_TR:
  case GUMBO_TAG_TH:
  case GUMBO_TAG_TD:
  case GUMBO_TAG_FIGURE:
  case GUMBO_TAG_FIGCAPTION:
  case GUMBO_TAG_A:
  case GUMBO_TAG_IMG:
    return Treatment::Keep;
  case GUMBO_TAG_SCRIPT:
  case GUMBO_TAG_STYLE:
  case GUMBO_TAG_SVG:
  case GUMBO_TAG_MATH:
  case GUMBO_TAG_IFRAME:
  case GUMBO_TAG_OBJECT:
  case GUMBO_TAG_EMBED:
  case GUMBO_TAG_APPLET:
  case GUMBO_TAG_TEMPLATE:
  case GUMBO_TAG_NOSCRIPT:
  case GUMBO_TAG_NOEMBED:
  case GUMBO_TAG_NOFRAMES:
  case GUMBO_TAG_FRAMESET:
  case GUMBO_TAG_FRAME:
  case GUMBO_TAG_HEAD:
  case GUMBO_TAG_TITLE:
  case GUMBO_TAG_BASE:
  case GUMBO_TAG_LINK:
  case GUMBO_TAG_META:
  case GUMBO_TAG_FORM:
  case GUMBO_TAG_INPUT:
  case GUMBO_TAG_TEXTAREA:
  case GUMBO_TAG_SELECT:
  case GUMBO_TAG_OPTION:
  case GUMBO_TAG_OPTGROUP:
  case GUMBO_TAG_BUTTON:
  case GUMBO_TAG_AUDIO:
  case GUMBO_TAG_VIDEO:
  case GUMBO_TAG_SOURCE:
  case GUMBO_TAG_TRACK:
  case GUMBO_TAG_CANVAS:
  case GUMBO_TAG_XMP:
  case GUMBO_TAG_PLAINTEXT:
  case GUMBO_TAG_MENUITEM:
    return Treatment::Drop;
  default:
    return Treatment::Unwrap;
  }
}

// The kept elements that HTML writes without a closing tag. Another such element added to Keep
// must be added here too, or writeChildren() would close it.
bool isVoid(GumboTag tag) {
  return tag == GUMBO_TAG_BR || tag == GUMBO_TAG_HR || tag == GUMBO_TAG_IMG;
}

// Whether `url` starts with one of `schemes` (ignoring case) and has more after it. Anything
// holding white space or control characters (which browsers strip, so "jav\tascript:" would
// run) is refused outright.
bool hasScheme(std::string_view url, std::initializer_list<std::string_view> schemes) {
  // The bound 0x20 is the space itself, so this covers tabs, newlines and the other control
  // characters below it: "tel:+254 712" is refused. Bytes from 0x80 up pass.
  if (std::any_of(url.begin(), url.end(), [](unsigned char c) { return c <= 0x20 || c == 0x7f; }))
    return false;
  std::string head;
  for (std::size_t i = 0; i < url.size() && i < 8; ++i)
    head += static_cast<char>(std::tolower(static_cast<unsigned char>(url[i])));
  return std::any_of(schemes.begin(), schemes.end(), [&](std::string_view scheme) {
    return head.rfind(scheme, 0) == 0 && url.size() > scheme.size();
  });
}

// Images load from the web only.
bool isWebUrl(std::string_view url) {
  return hasScheme(url, {"https://", "http://"});
}

// One to four digits, so 9999 at most; a sign, a percent or an empty value fails.
bool isDigits(std::string_view v) {
  return !v.empty() && v.size() <= 4 &&
         std::all_of(v.begin(), v.end(), [](unsigned char c) { return std::isdigit(c); });
}

// The returned text belongs to the parse tree; null means the element lacks the attribute.
const char* attribute(const GumboElement& e, const char* name) {
  const GumboAttribute* a = gumbo_get_attribute(&e.attributes, name);
  return a ? a->value : nullptr;
}

// The parser has already decoded entities, so the value is escaped exactly once: b=1&amp;c=2 is
// read as b=1&c=2 and written as b=1&amp;c=2. An escaped quote cannot end the attribute early.
void writeAttribute(std::string& out, std::string_view name, std::string_view value) {
  out += ' ';
  out += name;
  out += "=\"";
  html::escapeInto(out, value);
  out += '"';
}

// The opening tag with the attributes this element may keep; false when the element must be
// left out (an image without a web address).
bool openTag(std::string& out, GumboTag tag, const GumboElement& e) {
  std::string tagName = gumbo_normalized_tagname(tag);
  // Collected apart from out, so an image that is refused leaves nothing half written.
  std::string attrs;
  if (tag == GUMBO_TAG_A) {
    const char* href = attribute(e, "href");
    // A link with a refused address loses its href, but the element and its text stay.
    if (href && isDescriptionLinkUrl(href)) {
      writeAttribute(attrs, "href", href);
      writeAttribute(attrs, "target", "_blank");
      writeAttribute(attrs, "rel", "noopener noreferrer nofollow");
    }
  } else if (tag == GUMBO_TAG_IMG) {
    const char* srcUrl = attribute(e, "src");
    if (!srcUrl || !isWebUrl(srcUrl)) return false;
    writeAttribute(attrs, "src", srcUrl);
    if (const char* alt = attribute(e, "alt")) writeAttribute(attrs, "alt", alt);
  } else if (tag == GUMBO_TAG_TD || tag == GUMBO_TAG_TH) {
    for (const char* name : {"colspan", "rowspan"}) {
      if (const char* v = attribute(e, name); v && isDigits(v)) writeAttribute(attrs, name, v);
    }
  } else if (tag == GUMBO_TAG_OL) {
    if (const char* v = attribute(e, "start"); v && isDigits(v)) writeAttribute(attrs, "start", v);
  }
  out += '<';
  out += tagName;
  out += attrs;
  out += '>';
  return true;
}

// Walks the body with an explicit stack: hostile markup may nest deeper than a call stack.
void writeChildren(std::string& out, const GumboNode* parent) {
  struct Frame {
    const GumboNode* node;
    unsigned next = 0;
    const char* close = nullptr; // the closing tag written when the frame ends
  };
  // The body's own frame has no closing tag, so only its content is written.
  std::vector<Frame> stack{{parent, 0, nullptr}};
  while (!stack.empty()) {
    // This reference points into the stack and may dangle after a push_back. That is why next is
    // advanced before any push, and why each push is followed by a break.
    Frame& top = stack.back();
    const GumboVector& children = top.node->v.element.children;
    if (top.next >= children.length) {
      if (top.close) {
        out += "</";
        out += top.close;
        out += '>';
      }
      stack.pop_back();
      continue;
    }
    const auto* child = static_cast<const GumboNode*>(children.data[top.next++]);
    switch (child->type) {
    case GUMBO_NODE_TEXT:
    case GUMBO_NODE_WHITESPACE:
    case GUMBO_NODE_CDATA:
      // The tree holds decoded text, so "&lt;" arrives here as "<" and must be escaped again.
      html::escapeInto(out, child->v.text.text);
      break;
    case GUMBO_NODE_ELEMENT:
    case GUMBO_NODE_TEMPLATE: {
      const GumboElement& e = child->v.element;
      // Foreign content (svg, math) is never kept, whatever its tag name says.
      Treatment t = e.tag_namespace == GUMBO_NAMESPACE_HTML && child->type == GUMBO_NODE_ELEMENT
                        ? treatmentOf(e.tag)
                        : Treatment::Drop;
      if (t == Treatment::Drop) break;
      if (t == Treatment::Unwrap) {
        // With a null close the children are written in place and nothing marks where the element
        // ended.
        stack.push_back({child, 0, nullptr});
        break;
      }
      if (!openTag(out, e.tag, e)) break;
      if (isVoid(e.tag)) break;
      // The name comes from gumbo's static table, so the frame can hold the pointer without a
      // copy.
      stack.push_back({child, 0, gumbo_normalized_tagname(e.tag)});
      break;
    }
    default: // comments, the document
      break;
    }
  }
}

// The root is the html element, and only its body is used, so the head's content never reaches the
// walk. A frameset page has no body and gives null, which ends as an empty description.
const GumboNode* bodyOf(const GumboNode* root) {
  if (!root || root->type != GUMBO_NODE_ELEMENT) return nullptr;
  const GumboVector& children = root->v.element.children;
  for (unsigned i = 0; i < children.length; ++i) {
    const auto* child = static_cast<const GumboNode*>(children.data[i]);
    if (child->type == GUMBO_NODE_ELEMENT && child->v.element.tag == GUMBO_TAG_BODY) return child;
  }
  return nullptr;
}

} // namespace

// Links also write a mail or call a number (the desktop hands those to the system).
bool isDescriptionLinkUrl(std::string_view url) {
  return hasScheme(url, {"https://", "http://", "mailto:", "tel:"});
}

// Counts every "<", including those of closing tags and stray ones, so 2000 elements with both
// tags reach the limit of 4000. The count needs no parsing, which is the cost it guards against.
bool isShowableDescription(std::string_view markup) {
  return markup.size() <= kMaxDescriptionBytes &&
         static_cast<std::size_t>(std::count(markup.begin(), markup.end(), '<')) <=
             kMaxDescriptionTags;
}

std::string sanitizeDescription(std::string_view markup) {
  // A description over the limits gives the same empty string as an empty one;
  // isShowableDescription() tells the two apart.
  if (markup.empty() || !isShowableDescription(markup)) return {};
  // The tree is freed on every return. It must be destroyed with the options it was parsed with,
  // since they carry the allocator.
  std::unique_ptr<GumboOutput, void (*)(GumboOutput*)> output(
      gumbo_parse_with_options(&kGumboDefaultOptions, markup.data(), markup.size()),
      [](GumboOutput* o) { gumbo_destroy_output(&kGumboDefaultOptions, o); });
  if (!output) return {};
  const GumboNode* body = bodyOf(output->root);
  std::string out;
  if (body) writeChildren(out, body);
  return out;
}

} // namespace vx::components
