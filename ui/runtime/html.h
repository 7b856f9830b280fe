#pragma once

#include "ui/runtime/event.h"
#include "ui/runtime/weak_ref.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The only way the interface produces HTML. Text and attribute values are escaped when the tree
// is written; attribute names are checked; `on…` attributes cannot be written; URL attributes
// accept only safe schemes. Markup that did not come from this builder can enter only through
// trustedMarkup(), and the page's Content-Security-Policy still refuses any script in it.
namespace vx::ui {
class Owner;
}

namespace vx::html {

using vx::ui::Event;
using vx::ui::Owner;
using vx::ui::WeakRef;
using EventHandler = std::function<void(const Event&)>;

struct Attr {
  std::string name;
  std::string value;
  bool present = true; // false: a boolean attribute that is off, written not at all
};

// While a screen (or dialog, or layout) renders, the handlers it creates belong to it: once it
// is closed they are never called, whatever the page sends.
class RenderingOwner {
public:
  explicit RenderingOwner(WeakRef<const Owner> owner);
  ~RenderingOwner();
  RenderingOwner(const RenderingOwner&) = delete;
  RenderingOwner& operator=(const RenderingOwner&) = delete;
  static const WeakRef<const Owner>* current();

private:
  WeakRef<const Owner> owner_;
  const WeakRef<const Owner>* previous_;
};

struct Handler {
  Handler(std::string type, EventHandler fn);

  std::string type; // click, input, change, keydown, submit, paste, focus, blur, hotkey, scroll,
                    // nearend, scan, drop, files
  EventHandler fn;
  WeakRef<const Owner> owner;
  bool owned = false;

  bool ownerAlive() const;
};

// Assigns page-visible ids to handlers while a tree is written.
class HandlerSink {
public:
  virtual ~HandlerSink() = default;
  virtual std::string add(const Handler& handler) = 0;
};

class Node {
public:
  enum class Kind : std::uint8_t { Empty, Element, Text, Trusted, Fragment };

  Node() = default;
  static Node element(std::string_view tag);
  static Node textNode(std::string text);
  static Node trusted(std::string markup);
  static Node fragment();

  Kind kind() const { return kind_; }
  const std::string& tag() const { return tag_; }
  const std::string& textValue() const { return text_; }
  const std::vector<Attr>& attrs() const { return attrs_; }
  const std::vector<Handler>& handlers() const { return handlers_; }
  const std::vector<Node>& children() const { return children_; }
  std::vector<Node>& children() { return children_; }
  const std::string* attr(std::string_view name) const;
  bool isVoid() const;

  void append(Attr attr);
  void append(Handler handler);
  void append(Node child);
  void append(std::vector<Node> children);
  void append(std::optional<Node> child);
  void append(std::string text);
  void append(std::string_view text) { append(std::string(text)); }
  void append(const char* text) { append(std::string(text)); }

  // The visible text of this subtree, as a person would read it (whitespace collapsed).
  std::string textContent() const;

  void write(std::string& out, HandlerSink* sink) const;

private:
  Kind kind_ = Kind::Empty;
  std::string tag_;
  std::string text_;
  std::vector<Attr> attrs_;
  std::vector<Handler> handlers_;
  std::vector<Node> children_;
};

std::string toHtml(const Node& node, HandlerSink* sink = nullptr);
void escapeInto(std::string& out, std::string_view text);
std::string escape(std::string_view text);
// A URL safe for href/src: relative, http(s), mailto, tel, whatsapp, blob, or a raster data image.
// Anything else becomes "about:blank".
std::string safeUrl(std::string_view url);
bool isSafeUrl(std::string_view url);

template <class... Args> Node el(std::string_view tag, Args&&... args) {
  Node n = Node::element(tag);
  (n.append(std::forward<Args>(args)), ...);
  return n;
}

template <class... Args> Node fragment(Args&&... args) {
  Node n = Node::fragment();
  (n.append(std::forward<Args>(args)), ...);
  return n;
}

inline Node text(std::string s) {
  return Node::textNode(std::move(s));
}
// The one entry point for markup that did not come from this builder. Use only for content the
// program itself ships (icons, a sanitised description): never for text from a record.
inline Node trustedMarkup(std::string markup) {
  return Node::trusted(std::move(markup));
}
inline Node nothing() {
  return Node();
}
inline Node when(bool condition, Node node) {
  return condition ? std::move(node) : Node();
}

// --- attributes
Attr attr(std::string name, std::string value);
inline Attr cls(std::string value) {
  return {"class", std::move(value)};
}
inline Attr id(std::string value) {
  return {"id", std::move(value)};
}
inline Attr testId(std::string value) {
  return {"data-testid", std::move(value)};
}
inline Attr style(std::string value) {
  return {"style", std::move(value)};
}
inline Attr role(std::string value) {
  return {"role", std::move(value)};
}
inline Attr ariaLabel(std::string value) {
  return {"aria-label", std::move(value)};
}
inline Attr title(std::string value) {
  return {"title", std::move(value)};
}
inline Attr type(std::string value) {
  return {"type", std::move(value)};
}
inline Attr name(std::string value) {
  return {"name", std::move(value)};
}
inline Attr placeholder(std::string value) {
  return {"placeholder", std::move(value)};
}
inline Attr forId(std::string value) {
  return {"for", std::move(value)};
}
Attr value(std::string v);
// The value is applied even to the focused control (the interface reformatted what was typed).
inline Attr forceValue() {
  return {"data-force-value", ""};
}
Attr href(std::string_view url);
Attr src(std::string_view url);
inline Attr disabled(bool on = true) {
  return {"disabled", "", on};
}
inline Attr checked(bool on = true) {
  return {"checked", "", on};
}
inline Attr selected(bool on = true) {
  return {"selected", "", on};
}
inline Attr readOnly(bool on = true) {
  return {"readonly", "", on};
}
inline Attr hidden(bool on = true) {
  return {"hidden", "", on};
}
inline Attr autofocus(bool on = true) {
  return {"autofocus", "", on};
}
inline Attr maxLength(int n) {
  return {"maxlength", std::to_string(n)};
}
inline Attr inputMode(std::string mode) {
  return {"inputmode", std::move(mode)};
}
inline Attr autocomplete(std::string v) {
  return {"autocomplete", std::move(v)};
}
// Keys prevented inside this element (they still reach its keydown handler).
inline Attr blockKeys(std::string keys) {
  return {"data-block-keys", std::move(keys)};
}
// Key combinations ("Mod+K Escape") reported from anywhere in the window as a hotkey event.
inline Attr hotkeys(std::string combos) {
  return {"data-hotkeys", std::move(combos)};
}
inline Attr maxBytes(std::int64_t n) {
  return {"data-max-bytes", std::to_string(n)};
}
inline Attr icon(std::string name) {
  return {"data-icon", std::move(name)};
}

// --- handlers
inline Handler on(std::string type, EventHandler fn) {
  return {std::move(type), std::move(fn)};
}
Handler onClick(std::function<void()> fn);
inline Handler onInput(EventHandler fn) {
  return {"input", std::move(fn)};
}
inline Handler onChange(EventHandler fn) {
  return {"change", std::move(fn)};
}
inline Handler onKeyDown(EventHandler fn) {
  return {"keydown", std::move(fn)};
}
Handler onSubmit(std::function<void()> fn);
inline Handler onPaste(EventHandler fn) {
  return {"paste", std::move(fn)};
}
inline Handler onFocus(EventHandler fn) {
  return {"focus", std::move(fn)};
}
inline Handler onBlur(EventHandler fn) {
  return {"blur", std::move(fn)};
}
inline Handler onHotkey(EventHandler fn) {
  return {"hotkey", std::move(fn)};
}
inline Handler onScroll(EventHandler fn) {
  return {"scroll", std::move(fn)};
}
Handler onNearEnd(std::function<void()> fn);
inline Handler onDrop(EventHandler fn) {
  return {"drop", std::move(fn)};
}
inline Handler onFiles(EventHandler fn) {
  return {"files", std::move(fn)};
}
Handler onLoad(std::function<void()> fn);
Handler onError(std::function<void()> fn);
// Held still for half a second (the page times it); the click that ends the press is swallowed.
Handler onLongPress(std::function<void()> fn);

// --- elements
#define VX_HTML_ELEMENT(fn, tagName)                                                               \
  template <class... Args> Node fn(Args&&... args) {                                               \
    return el(tagName, std::forward<Args>(args)...);                                               \
  }
VX_HTML_ELEMENT(div, "div")
VX_HTML_ELEMENT(span, "span")
VX_HTML_ELEMENT(p, "p")
VX_HTML_ELEMENT(h1, "h1")
VX_HTML_ELEMENT(h2, "h2")
VX_HTML_ELEMENT(h3, "h3")
VX_HTML_ELEMENT(h4, "h4")
VX_HTML_ELEMENT(strong, "strong")
VX_HTML_ELEMENT(em, "em")
VX_HTML_ELEMENT(small, "small")
VX_HTML_ELEMENT(label, "label")
VX_HTML_ELEMENT(textarea, "textarea")
VX_HTML_ELEMENT(select, "select")
VX_HTML_ELEMENT(option, "option")
VX_HTML_ELEMENT(ul, "ul")
VX_HTML_ELEMENT(ol, "ol")
VX_HTML_ELEMENT(li, "li")
VX_HTML_ELEMENT(table, "table")
VX_HTML_ELEMENT(thead, "thead")
VX_HTML_ELEMENT(tbody, "tbody")
VX_HTML_ELEMENT(tr, "tr")
VX_HTML_ELEMENT(th, "th")
VX_HTML_ELEMENT(td, "td")
VX_HTML_ELEMENT(section, "section")
VX_HTML_ELEMENT(header, "header")
VX_HTML_ELEMENT(footer, "footer")
VX_HTML_ELEMENT(nav, "nav")
VX_HTML_ELEMENT(mainEl, "main")
VX_HTML_ELEMENT(aside, "aside")
VX_HTML_ELEMENT(pre, "pre")
VX_HTML_ELEMENT(code, "code")
VX_HTML_ELEMENT(img, "img")
VX_HTML_ELEMENT(hr, "hr")
VX_HTML_ELEMENT(br, "br")
VX_HTML_ELEMENT(a, "a")
#undef VX_HTML_ELEMENT

// <button type="button">: a button never submits a form unless given type("submit").
template <class... Args> Node button(Args&&... args) {
  return el("button", type("button"), std::forward<Args>(args)...);
}
// <form novalidate>: every form reports its own messages, in the product's words; the
// browser's validation bubbles (in the browser's language, over the field) never show.
template <class... Args> Node form(Args&&... args) {
  return el("form", attr("novalidate", ""), std::forward<Args>(args)...);
}
template <class... Args> Node input(Args&&... args) {
  return el("input", std::forward<Args>(args)...);
}
// <span class="icon" data-icon="…">: drawn by the stylesheet in the current text colour.
Node iconNode(std::string name, std::string extraClass = "");

} // namespace vx::html
