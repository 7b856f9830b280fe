/*
 * Builds a tree of nodes and writes it as HTML text. Tag names, attribute names and URLs are
 * checked while the tree is built, in Node::element and append; text and attribute values stay raw
 * until write escapes them. Handlers do not appear as code: write asks the sink for an id and
 * emits that. A Handler takes its owner from the thread's innermost RenderingOwner when it is
 * constructed, so the guard must be in place while the tree is being built, not while it is
 * written.
 */
#include "ui/runtime/html.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <stdexcept>

namespace vx::html {
namespace {

// The tag is written unescaped, so this check keeps spaces, quotes and '>' out of it: "h1" passes,
// "1h" and "a b" do not.
bool validTag(std::string_view tag) {
  if (tag.empty() || !std::isalpha(static_cast<unsigned char>(tag[0]))) return false;
  for (char c : tag) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-') return false;
  }
  return true;
}

// Elements that run or load active content are never produced by the builder.
bool forbiddenTag(std::string_view tag) {
  static constexpr std::array forbidden = {"script", "iframe", "frame", "frameset", "object",
                                           "embed",  "base",   "meta",  "link",     "applet"};
  // HTML tag names ignore case, so "SCRIPT" has to match "script".
  std::string lower(tag);
  std::transform(lower.begin(), lower.end(), lower.begin(), ::tolower);
  return std::find(forbidden.begin(), forbidden.end(), lower) != forbidden.end();
}

bool validAttrName(std::string_view name) {
  if (name.empty()) return false;
  unsigned char first = name[0];
  if (!std::isalpha(first) && first != '_' && first != ':') return false;
  for (char c : name) {
    unsigned char u = c;
    if (!std::isalnum(u) && c != '-' && c != '_' && c != ':' && c != '.') return false;
  }
  // The test is on the first two letters in any case, so "onclick" and "OnLoad" are refused, and
  // so is any other name that starts with "on".
  if (name.size() >= 2 && std::tolower(first) == 'o' &&
      std::tolower(static_cast<unsigned char>(name[1])) == 'n') {
    return false; // event attributes: handlers go through Handler, never as markup
  }
  return true;
}

bool isUrlAttr(std::string_view name) {
  static constexpr std::array urlAttrs = {
      "href",       "src",  "action",   "formaction", "poster", "cite",   "background",
      "xlink:href", "ping", "manifest", "data",       "srcset", "srcdoc", "codebase"};
  return std::find(urlAttrs.begin(), urlAttrs.end(), name) != urlAttrs.end();
}

constexpr std::array voidTags = {"area",  "br",   "col",  "embed",  "hr",    "img",
                                 "input", "link", "meta", "source", "track", "wbr"};

void collectText(const Node& n, std::string& out) {
  switch (n.kind()) {
  case Node::Kind::Text:
    out += n.textValue();
    return;
  case Node::Kind::Element:
    // A hidden element drops its whole subtree from the text; hidden(false) does not, because
    // attr() skips attributes that are off.
    if (n.attr("hidden")) return;
    if (n.tag() == "br") {
      out += ' ';
      return;
    }
    if (n.tag() == "input" || n.tag() == "textarea" || n.tag() == "select") return;
    for (const auto& c : n.children())
      collectText(c, out);
    // Elements outside this inline list end with a space, so two list items "a" and "b" read "a
    // b", while a strong "1" followed by "2" reads "12". textContent collapses the surplus.
    if (n.tag() != "span" && n.tag() != "strong" && n.tag() != "em" && n.tag() != "small" &&
        n.tag() != "a" && n.tag() != "code") {
      out += ' ';
    }
    return;
  case Node::Kind::Fragment:
    for (const auto& c : n.children())
      collectText(c, out);
    return;
  // Trusted markup adds nothing, as it is not parsed here.
  default:
    return;
  }
}

} // namespace

void escapeInto(std::string& out, std::string_view text) {
  for (char c : text) {
    switch (c) {
    case '&':
      out += "&amp;";
      break;
    case '<':
      out += "&lt;";
      break;
    case '>':
      out += "&gt;";
      break;
    case '"':
      out += "&quot;";
      break;
    case '\'':
      out += "&#39;";
      break;
    // The cast to unsigned matters for UTF-8: where char is signed, a byte such as 0xC3 would be
    // negative and be dropped as a control character.
    default:
      // Control characters have no place in HTML text; the runtime also uses one as a marker.
      if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' && c != '\r') break;
      out += c;
    }
  }
}

std::string escape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  escapeInto(out, text);
  return out;
}

bool isSafeUrl(std::string_view url) {
  // Browsers ignore leading/trailing spaces and control characters and tabs/newlines inside a
  // scheme, so judge the URL the way the browser will read it.
  std::string cleaned;
  for (char c : url) {
    unsigned char u = c;
    // Spaces are dropped inside the URL too, so "java script:x" is judged as "javascript:x".
    if (u <= 0x20 || u == 0x7f) continue;
    cleaned += static_cast<char>(std::tolower(u));
  }
  if (cleaned.empty()) return true;
  if (cleaned.rfind("//", 0) == 0 || cleaned.rfind("\\\\", 0) == 0 ||
      cleaned.rfind("/\\", 0) == 0) {
    return false; // protocol-relative: another host
  }
  auto colon = cleaned.find(':');
  auto firstDelim = cleaned.find_first_of("/?#");
  // A colon names a scheme only if no '/', '?' or '#' comes before it: "a/b:c" is relative,
  // "tel:5" goes on to the scheme check.
  if (colon == std::string::npos || (firstDelim != std::string::npos && firstDelim < colon)) {
    return true; // relative
  }
  std::string_view scheme(cleaned.data(), colon);
  if (scheme == "http" || scheme == "https" || scheme == "mailto" || scheme == "tel" ||
      scheme == "whatsapp" || scheme == "blob") {
    return true;
  }
  if (scheme == "data") {
    for (const char* ok : {"data:image/png", "data:image/jpeg", "data:image/jpg", "data:image/gif",
                           "data:image/webp", "data:image/avif", "data:image/bmp"}) {
      std::string_view prefix(ok);
      // The type must end right after the prefix: "data:image/png;base64,…" passes,
      // "data:image/pngx" does not. SVG is not in the list and is refused.
      if (cleaned.compare(0, prefix.size(), prefix) == 0 &&
          (cleaned.size() == prefix.size() || cleaned[prefix.size()] == ';' ||
           cleaned[prefix.size()] == ',')) {
        return true;
      }
    }
  }
  return false;
}

// An accepted URL is returned as given, not in the cleaned form used for judging it.
std::string safeUrl(std::string_view url) {
  return isSafeUrl(url) ? std::string(url) : std::string("about:blank");
}

Node Node::element(std::string_view tag) {
  if (!validTag(tag) || forbiddenTag(tag)) {
    throw std::invalid_argument("html: element not allowed: " + std::string(tag));
  }
  Node n;
  n.kind_ = Kind::Element;
  n.tag_ = tag;
  return n;
}

Node Node::textNode(std::string text) {
  Node n;
  n.kind_ = Kind::Text;
  n.text_ = std::move(text);
  return n;
}

Node Node::trusted(std::string markup) {
  Node n;
  n.kind_ = Kind::Trusted;
  n.text_ = std::move(markup);
  return n;
}

Node Node::fragment() {
  Node n;
  n.kind_ = Kind::Fragment;
  return n;
}

const std::string* Node::attr(std::string_view name) const {
  for (const auto& a : attrs_) {
    // An attribute that is off counts as missing. The pointer leads into attrs_, so it must not be
    // kept across an append of another attribute.
    if (a.name == name && a.present) return &a.value;
  }
  return nullptr;
}

bool Node::isVoid() const {
  return std::find(voidTags.begin(), voidTags.end(), tag_) != voidTags.end();
}

// Keeps one entry per name. Classes "a" and "b" merge to "a b", styles "top:0" and "left:0" to
// "top:0;left:0"; otherwise the later attribute replaces the earlier one. URLs are replaced by
// their checked form before they are stored.
void Node::append(Attr a) {
  if (!validAttrName(a.name)) throw std::invalid_argument("html: attribute not allowed: " + a.name);
  if (isUrlAttr(a.name)) {
    if (a.name == "srcset" || a.name == "srcdoc" || a.name == "codebase") {
      throw std::invalid_argument("html: attribute not allowed: " + a.name);
    }
    a.value = safeUrl(a.value);
  }
  for (auto& existing : attrs_) {
    if (existing.name != a.name) continue;
    if (a.name == "class" && existing.present && a.present) {
      if (!a.value.empty()) existing.value += (existing.value.empty() ? "" : " ") + a.value;
    } else if (a.name == "style" && existing.present && a.present) {
      existing.value +=
          (existing.value.empty() || existing.value.back() == ';' ? "" : ";") + a.value;
    } else {
      // This also carries the present flag, so disabled(false) after disabled() switches the
      // attribute off.
      existing = std::move(a);
    }
    return;
  }
  attrs_.push_back(std::move(a));
}

void Node::append(Handler h) {
  // A handler without a function is dropped here, so write requests no id for it.
  if (!h.fn) return;
  handlers_.push_back(std::move(h));
}

void Node::append(Node child) {
  if (child.kind_ == Kind::Empty) return;
  // A fragment's children are spliced in one by one, recursively, so nested fragments flatten into
  // this node in order.
  if (child.kind_ == Kind::Fragment) {
    for (auto& c : child.children_)
      append(std::move(c));
    return;
  }
  children_.push_back(std::move(child));
}

void Node::append(std::vector<Node> children) {
  for (auto& c : children)
    append(std::move(c));
}

void Node::append(std::optional<Node> child) {
  if (child) append(std::move(*child));
}

void Node::append(std::string text) {
  if (text.empty()) return;
  children_.push_back(textNode(std::move(text)));
}

std::string Node::textContent() const {
  std::string raw;
  collectText(*this, raw);
  std::string out;
  bool space = false;
  for (char c : raw) {
    if (c == ' ' || c == '\n' || c == '\t' || c == '\r') {
      // A space is only noted here and written before the next visible character, which trims both
      // ends: " a \n b " becomes "a b".
      space = !out.empty();
      continue;
    }
    if (space) out += ' ';
    space = false;
    out += c;
  }
  return out;
}

// Writes depth first, an element's own handlers before those of its children, so the same tree
// asks the sink for ids in the same order each time.
void Node::write(std::string& out, HandlerSink* sink) const {
  switch (kind_) {
  case Kind::Empty:
    return;
  case Kind::Text:
    escapeInto(out, text_);
    return;
  case Kind::Trusted:
    out += text_;
    return;
  case Kind::Fragment:
    for (const auto& c : children_)
      c.write(out, sink);
    return;
  case Kind::Element:
    break;
  }
  out += '<';
  out += tag_;
  for (const auto& a : attrs_) {
    if (!a.present) continue;
    out += ' ';
    out += a.name;
    // An empty value is normally left out, giving a bare "disabled"; the names tested here keep an
    // explicit ="".
    if (!a.value.empty() || a.name.rfind("data-", 0) == 0 || a.name == "value" ||
        a.name == "class" || a.name == "alt") {
      out += "=\"";
      escapeInto(out, a.value);
      out += '"';
    }
  }
  // Without a sink the handlers are left out and the markup is static.
  if (sink) {
    for (const auto& h : handlers_) {
      out += " data-on-";
      out += h.type;
      out += "=\"";
      out += sink->add(h);
      out += '"';
    }
  }
  out += '>';
  // Void elements have no closing tag, so children appended to one are not written.
  if (isVoid()) return;
  for (const auto& c : children_)
    c.write(out, sink);
  out += "</";
  out += tag_;
  out += '>';
}

std::string toHtml(const Node& node, HandlerSink* sink) {
  std::string out;
  node.write(out, sink);
  return out;
}

namespace {
// Points at the owner held by the innermost live guard on this thread, or is null outside
// rendering.
thread_local const WeakRef<const Owner>* renderingOwner = nullptr;
}

// Guards nest like scopes: each remembers the one before it and its destructor restores it, so
// they must end in reverse order of creation. The global points into this object, which is why it
// cannot be copied.
RenderingOwner::RenderingOwner(WeakRef<const Owner> owner)
    : owner_(std::move(owner)), previous_(renderingOwner) {
  renderingOwner = &owner_;
}

RenderingOwner::~RenderingOwner() {
  renderingOwner = previous_;
}

const WeakRef<const Owner>* RenderingOwner::current() {
  return renderingOwner;
}

// The weak reference is copied, so the handler keeps it after the guard has ended.
Handler::Handler(std::string t, EventHandler f) : type(std::move(t)), fn(std::move(f)) {
  if (auto* current = RenderingOwner::current()) {
    owner = *current;
    owned = true;
  }
}

bool Handler::ownerAlive() const {
  // The owned flag tells a handler made outside any guard, which counts as alive, from one whose
  // owner is gone.
  if (!owned) return true;
  return static_cast<bool>(owner);
}

Attr attr(std::string name, std::string v) {
  return {std::move(name), std::move(v)};
}
Attr value(std::string v) {
  return {"value", std::move(v)};
}
// The URL is stored as given; the check comes when the attribute is appended to a node.
Attr href(std::string_view url) {
  return {"href", std::string(url)};
}
Attr src(std::string_view url) {
  return {"src", std::string(url)};
}

// The wrapper discards the Event, for callers that need only the fact that it happened.
Handler onClick(std::function<void()> fn) {
  return {"click", [fn = std::move(fn)](const Event&) { fn(); }};
}
Handler onSubmit(std::function<void()> fn) {
  return {"submit", [fn = std::move(fn)](const Event&) { fn(); }};
}
Handler onLoad(std::function<void()> fn) {
  return {"load", [fn = std::move(fn)](const Event&) { fn(); }};
}
Handler onError(std::function<void()> fn) {
  return {"error", [fn = std::move(fn)](const Event&) { fn(); }};
}
Handler onLongPress(std::function<void()> fn) {
  return {"longpress", [fn = std::move(fn)](const Event&) { fn(); }};
}
Handler onNearEnd(std::function<void()> fn) {
  return {"nearend", [fn = std::move(fn)](const Event&) { fn(); }};
}

// An extra class "big" gives class "icon big". The icon is hidden from assistive technology, so a
// control showing only an icon needs its own label.
Node iconNode(std::string name, std::string extraClass) {
  return span(cls(extraClass.empty() ? "icon" : "icon " + extraClass), icon(std::move(name)),
              attr("aria-hidden", "true"));
}

} // namespace vx::html
