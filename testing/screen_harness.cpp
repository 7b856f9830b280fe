/*
 * Stands in for a person at the screen: locators search the last rendered tree, and their actions
 * become the messages a page would send through the in-memory view. An action resolves its node
 * and hands it to ScreenHarness::sendEvent, which picks a handler on the way from that node to the
 * root, posts the event and runs the loop until idle. The app may have rendered a new tree by
 * then, so nodes are looked up again rather than kept. Focus and typed text therefore live in the
 * harness under a string key per control, which outlasts a render.
 */
#include "testing/screen_harness.h"

#include "ui/runtime/base64.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <sstream>
#include <stdexcept>

namespace vx::testing {

using html::Node;
using nlohmann::json;

namespace {

// Visits elements in document order, a parent before its descendants. Nodes of other kinds are not
// reported, but their children are still searched. Finders built on this inherit the order, which
// gives Locator::nth() its numbering.
void walk(const Node& n, const std::function<void(const Node&)>& visit) {
  if (n.kind() == Node::Kind::Element) visit(n);
  for (const auto& c : n.children())
    walk(c, visit);
}

// Depth-first search by node address, so the target must belong to the tree given as `from`. On
// success the path runs from the root to the target, both included; on failure it is left as it
// was passed in.
bool pathTo(const Node& from, const Node* target, std::vector<const Node*>& path) {
  path.push_back(&from);
  if (&from == target) return true;
  for (const auto& c : from.children()) {
    if (pathTo(c, target, path)) return true;
  }
  // Takes back this node's own entry, so that a dead-end branch leaves nothing among the
  // ancestors.
  path.pop_back();
  return false;
}

std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), ::tolower);
  return s;
}

std::string trim(const std::string& s) {
  auto b = s.find_first_not_of(" \t\n");
  if (b == std::string::npos) return "";
  auto e = s.find_last_not_of(" \t\n");
  return s.substr(b, e - b + 1);
}

// The fallback stands in for an absent attribute; one that is present but empty yields the empty
// string.
std::string attrOr(const Node& n, std::string_view name, std::string fallback = "") {
  const std::string* v = n.attr(name);
  return v ? *v : fallback;
}

// An explicit role attribute wins over the tag. A link needs an href, and an input whose type is
// not singled out below, such as "email" or "number", counts as a textbox. Elements with no role
// here give an empty string.
std::string implicitRole(const Node& n) {
  if (auto r = n.attr("role")) return *r;
  const std::string& t = n.tag();
  if (t == "button") return "button";
  if (t == "a" && n.attr("href")) return "link";
  if (t == "select") return "combobox";
  if (t == "textarea") return "textbox";
  if (t == "img") return "img";
  if (t == "li") return "listitem";
  // Accepts h1 to h6. The digit test keeps out other two-letter tags such as "hr".
  if (t.size() == 2 && t[0] == 'h' && t[1] >= '1' && t[1] <= '6') return "heading";
  if (t == "input") {
    std::string type = attrOr(n, "type", "text");
    if (type == "checkbox") return "checkbox";
    if (type == "radio") return "radio";
    if (type == "button" || type == "submit") return "button";
    return "textbox";
  }
  return "";
}

// Splits UTF-8 text into code points, so typing "é" is one keystroke.
std::vector<std::string> codePoints(std::string_view s) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < s.size();) {
    unsigned char c = s[i];
    // The lead byte gives the length: for "€" (E2 82 AC), 0xE2 >> 4 is 14, so three bytes are
    // taken. If the text ends in the middle of a sequence, substr stops at the end.
    std::size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : 4;
    out.emplace_back(s.substr(i, len));
    i += len;
  }
  return out;
}

} // namespace

// ---- Locator

std::vector<const Node*> Locator::all() const {
  std::vector<const Node*> out;
  finder_(harness_->app().lastTree(), out);
  // The largest size_t means that no index was chosen. An index past the last match gives an empty
  // list instead of throwing, so count() is 0 and node() reports that nothing was found.
  if (nth_ != static_cast<std::size_t>(-1)) {
    if (nth_ < out.size()) return {out[nth_]};
    return {};
  }
  return out;
}

std::size_t Locator::count() const {
  return all().size();
}

// Returns a copy and leaves this locator unchanged. The index counts from 0 and is applied again
// at each lookup, so the same locator can give a different element after a render.
Locator Locator::nth(std::size_t index) const {
  Locator l = *this;
  l.nth_ = index;
  l.description_ += " #" + std::to_string(index);
  return l;
}

const Node& Locator::node() const {
  auto found = all();
  // Several matches are refused just like none, so that an action cannot land on an arbitrary one
  // of them. Narrow the locator or use nth().
  if (found.size() == 1) return *found.front();
  std::ostringstream msg;
  msg << (found.empty() ? "found nothing for "
                        : "found " + std::to_string(found.size()) + " elements for ")
      << description_ << "\nthe screen shows: " << harness_->visibleText();
  throw std::runtime_error(msg.str());
}

std::string Locator::text() const {
  return node().textContent();
}
std::string Locator::value() const {
  const Node& n = node();
  // A textarea holds its value as text content, not in a value attribute.
  if (n.tag() == "textarea") return n.textContent();
  return attrOr(n, "value");
}
std::string Locator::attr(std::string_view name) const {
  return attrOr(node(), name);
}
bool Locator::disabled() const {
  const Node& n = node();
  // The mere presence of `disabled` counts, whatever its value, while aria-disabled must be
  // exactly "true". click() and check() look at `disabled` alone, so an element that is just
  // aria-disabled still receives their events.
  return n.attr("disabled") != nullptr || attrOr(n, "aria-disabled") == "true";
}

void Locator::click() const {
  const Node& n = node();
  if (n.attr("disabled")) return; // a disabled control gets no click
  harness_->sendEvent(n, "click");
}

void Locator::fill(std::string_view v) const {
  const Node& n = node();
  std::string key = harness_->controlKey(n);
  // Focus and text are recorded before the event is sent, while the node is still at hand. A
  // following type() continues from here: fill("ab") and then type("c") sends "abc".
  harness_->focusedKey_ = key;
  harness_->typed_[key] = std::string(v);
  harness_->sendEvent(n, "input", {{"value", std::string(v)}});
}

void Locator::type(std::string_view chars) const {
  for (const auto& ch : codePoints(chars)) {
    // Looked up again for each character, because the previous character's events may have
    // rendered a new tree.
    const Node& n = node();
    std::string key = harness_->controlKey(n);
    std::string base;
    auto typed = harness_->typed_.find(key);
    // While the control keeps the focus, the recorded text is the base: typing "ab" into an empty
    // field sends "a" and then "ab". Without a record, or once the focus is elsewhere, the base is
    // the value on screen.
    if (typed != harness_->typed_.end() && harness_->focusedKey_ == key) {
      base = typed->second;
    } else {
      base = n.tag() == "textarea" ? n.textContent() : attrOr(n, "value");
    }
    harness_->focusedKey_ = key;
    std::string next = base + ch;
    harness_->typed_[key] = next;
    bool hasKeydown = false;
    for (const auto& h : n.handlers())
      hasKeydown |= h.type == "keydown";
    // A key the page blocks never reaches the control's value (the page prevents it).
    std::vector<const Node*> path;
    pathTo(harness_->app().lastTree(), &n, path);
    bool blocked = false;
    for (const Node* on : path) {
      // The spaces around both the list and the key make this a whole-word match: "Enter" in the
      // list does not block the letter "E". The list is read along the whole path, so an ancestor
      // can block a key too.
      std::string keys = " " + attrOr(*on, "data-block-keys") + " ";
      blocked |= keys.find(" " + ch + " ") != std::string::npos;
    }
    if (hasKeydown) harness_->sendEvent(n, "keydown", {{"key", ch}});
    // The keydown has gone out by now, but there is no input event, and the record returns to the
    // text before this character.
    if (blocked) {
      harness_->typed_[key] = base;
      continue;
    }
    // The keydown may have caused a render, so the field is looked up once more; this throws if
    // the field has gone.
    harness_->sendEvent(node(), "input", {{"value", next}});
    // A value the interface forces (upper-cased, filtered) replaces what was typed. The field
    // may be gone: the last character may have submitted the form.
    auto after = all();
    // The forced value becomes the base for the next character. In a field that upper-cases,
    // typing "a" records "A", and a following "b" sends "Ab".
    if (after.size() == 1 && after.front()->attr("data-force-value")) {
      harness_->typed_[key] = attrOr(*after.front(), "value");
    }
  }
}

void Locator::check(bool on) const {
  const Node& n = node();
  if (n.attr("disabled")) return;
  // The event carries the requested state without comparing it to the rendered one, so checking a
  // box that is already checked still sends a change. The value falls back to "on", as in a
  // browser.
  harness_->sendEvent(n, "change", {{"checked", on}, {"value", attrOr(n, "value", "on")}});
}

void Locator::select(std::string_view v) const {
  harness_->sendEvent(node(), "change", {{"value", std::string(v)}});
}

void Locator::press(std::string_view key) const {
  const Node& n = node();
  std::vector<const Node*> path;
  pathTo(harness_->app().lastTree(), &n, path);
  bool blocked = false;
  bool keydownHandled = false;
  for (auto it = path.rbegin(); it != path.rend(); ++it) {
    std::string keys = " " + attrOr(**it, "data-block-keys") + " ";
    if (keys.find(" " + std::string(key) + " ") != std::string::npos) blocked = true;
    for (const auto& h : (*it)->handlers())
      keydownHandled |= h.type == "keydown";
  }
  if (keydownHandled) harness_->sendEvent(n, "keydown", {{"key", std::string(key)}});
  // Enter submits the nearest enclosing form, unless the element or one of its ancestors blocks
  // the key. press() does not touch the recorded text, so press("a") adds no letter to a field.
  if (key == "Enter" && !blocked) {
    for (auto it = path.rbegin(); it != path.rend(); ++it) {
      if ((*it)->tag() == "form") {
        harness_->sendEvent(**it, "submit");
        break;
      }
    }
  }
}

void Locator::paste(std::string_view text) const {
  harness_->sendEvent(node(), "paste", {{"text", std::string(text)}});
}

void Locator::focus() const {
  const Node& n = node();
  // Recorded even if the element has no focus handler. A later type() then continues from the text
  // recorded for this control, if there is any.
  harness_->focusedKey_ = harness_->controlKey(n);
  for (const auto& h : n.handlers()) {
    if (h.type == "focus") harness_->sendEvent(n, "focus", {{"value", attrOr(n, "value")}});
  }
}

void Locator::blur() const {
  const Node& n = node();
  // Clears the focus if this control holds it; another control's focus stays. The next type() here
  // then starts from the rendered value.
  if (harness_->focusedKey_ == harness_->controlKey(n)) harness_->focusedKey_.clear();
  for (const auto& h : n.handlers()) {
    if (h.type == "blur") harness_->sendEvent(n, "blur", {{"value", attrOr(n, "value")}});
  }
}

void Locator::dropFiles(std::vector<ui::PageFile> files) const {
  json list = json::array();
  int i = 0;
  for (auto& f : files) {
    std::string transfer = "t" + std::to_string(++i);
    // Contents go first, one message per file, and the event below refers to them by transfer
    // name. Two files become "t1" and "t2"; the numbering restarts with each call.
    harness_->view().pageSend({{"t", "file"},
                               {"transfer", transfer},
                               {"seq", 0},
                               {"last", true},
                               {"data", base64Encode(f.bytes)}});
    list.push_back({{"transfer", transfer},
                    {"name", f.name},
                    {"type", f.type},
                    {"size", static_cast<std::int64_t>(f.bytes.size())}});
  }
  const Node& n = node();
  bool isInput = n.tag() == "input";
  harness_->sendEvent(n, isInput ? "files" : "drop", {{"files", list}});
}

// ---- ScreenHarness

ScreenHarness::ScreenHarness(std::function<void(ui::RouteTable&)> defineRoutes) {
  // The app is built last because it takes references to the loop, the view and the routes, and
  // the routes are filled in before it sees them.
  loop_ = std::make_unique<ui::Loop>(clock_);
  context_ = std::make_unique<ui::Context>();
  if (defineRoutes) defineRoutes(routes_);
  app_ = std::make_unique<ui::App>(*loop_, view_, routes_);
}

ScreenHarness::~ScreenHarness() {
  // Teardown runs from the app to the context, with the loop drained around each step, so that
  // work left by one step runs while the remaining objects still exist. The loop must outlive the
  // app, which refers to it.
  loop_->runUntilIdle();
  app_.reset();
  loop_->runUntilIdle();
  context_.reset();
  loop_->runUntilIdle();
}

// The width and height take effect in the first call, as part of the page's greeting. Later calls
// ignore them; use resize() instead.
void ScreenHarness::open(const std::string& path, int width, int height) {
  if (!loaded_) {
    loaded_ = true;
    view_.pageSend(
        {{"t", "hello"}, {"path", path}, {"width", width}, {"height", height}, {"front", true}});
    view_.pageSend({{"t", "fonts"}});
  } else {
    app_->router().push(path);
  }
  idle();
}

void ScreenHarness::idle() {
  // Ready work runs first, because the images to report are those in the tree it renders.
  loop_->runUntilIdle();
  loadImages();
}

void ScreenHarness::loadImages() {
  // Several rounds: an image's load may render another image.
  for (int round = 0; round < 4; ++round) {
    // Collected during the walk and sent after it, since handling an event may replace the tree
    // being walked. The limit of four rounds ends the loop even if each load brings up a new
    // image; what remains waits for the next idle().
    std::vector<std::pair<std::string, std::string>> pending; // handler id, event type
    walk(app_->lastTree(), [&](const Node& n) {
      if (n.tag() != "img") return;
      std::string source = attrOr(n, "src");
      bool fails =
          std::any_of(failingImages_.begin(), failingImages_.end(),
                      [&](const std::string& f) { return source.find(f) != std::string::npos; });
      for (const auto& h : n.handlers()) {
        if (h.type != "load" && h.type != "error") continue;
        std::string id = app_->handlerIdOf(&h);
        if (id.empty() || reportedImages_.count(id)) continue;
        // Both handlers of an image are marked, but just the one that fits the outcome is queued:
        // for a failing source, "error" is sent and "load" is dropped for good. failImages() must
        // therefore be called before the image is first reported.
        reportedImages_.insert(id);
        if ((h.type == "error") == fails) pending.emplace_back(id, h.type);
      }
    });
    if (pending.empty()) return;
    for (auto& [id, type] : pending) {
      view_.pageSend({{"t", "event"}, {"n", ++eventNumber_}, {"h", id}, {"type", type}});
    }
    loop_->runUntilIdle();
  }
}

void ScreenHarness::resize(int width, int height) {
  view_.pageSend({{"t", "size"}, {"width", width}, {"height", height}});
  // This runs the loop without reporting images; those that first appear now get their load or
  // error at the next idle().
  loop_->runUntilIdle();
}

void ScreenHarness::setFront(bool front) {
  view_.pageSend({{"t", "visibility"}, {"front", front}});
  loop_->runUntilIdle();
}

std::string ScreenHarness::visibleText() const {
  return app_->lastTree().textContent();
}

bool ScreenHarness::sees(std::string_view text) const {
  return visibleText().find(text) != std::string::npos;
}

std::string ScreenHarness::currentPath() const {
  return app_->router().currentPath();
}

std::string ScreenHarness::title() const {
  auto* r = view_.lastRender();
  return r ? r->value("title", "") : "";
}

// Names a control by its first non-empty attribute in this order, so the name survives a render
// where a node's address may not. An input with an empty id and name "qty" gives "name=qty".
// Controls with none of these share a key per tag, such as "tag=input".
std::string ScreenHarness::controlKey(const Node& n) const {
  for (const char* a : {"id", "data-testid", "name", "placeholder", "aria-label"}) {
    if (auto v = n.attr(a); v && !v->empty()) return std::string(a) + "=" + *v;
  }
  return "tag=" + n.tag();
}

Locator ScreenHarness::byText(std::string text, bool exact) {
  std::string description = "text \"" + text + "\"";
  return Locator(this, description, [text, exact](const Node& root, std::vector<const Node*>& out) {
    // The innermost elements whose text matches: a heading, not the card around it.
    std::function<bool(const Node&)> visit = [&](const Node& n) -> bool {
      bool childMatched = false;
      for (const auto& c : n.children())
        childMatched |= visit(c);
      // A match below suppresses this element, and returning true passes that on to the ancestors:
      // a heading "Total" inside a card yields the heading alone. Text split between children, as
      // in "Total <b>5</b>", matches at their common parent, since neither part contains all of
      // it.
      if (n.kind() != Node::Kind::Element || childMatched || n.attr("hidden")) return childMatched;
      std::string t = trim(n.textContent());
      bool match = exact ? t == text : t.find(text) != std::string::npos;
      if (match) out.push_back(&n);
      return match;
    };
    visit(root);
  });
}

Locator ScreenHarness::byRole(std::string role, std::string name) {
  std::string description = "role " + role + (name.empty() ? "" : " named \"" + name + "\"");
  return Locator(this, description, [role, name](const Node& root, std::vector<const Node*>& out) {
    walk(root, [&](const Node& n) {
      if (implicitRole(n) != role) return;
      if (!name.empty()) {
        // The name is the first non-empty one of aria-label, trimmed text and title, and it must
        // match exactly. An icon button without text can thus be found by its title.
        std::string accessible = attrOr(n, "aria-label");
        if (accessible.empty()) accessible = trim(n.textContent());
        if (accessible.empty()) accessible = attrOr(n, "title");
        if (accessible != name) return;
      }
      out.push_back(&n);
    });
  });
}

Locator ScreenHarness::byLabel(std::string label) {
  return Locator(
      this, "label \"" + label + "\"", [label](const Node& root, std::vector<const Node*>& out) {
        std::vector<std::string> ids;
        walk(root, [&](const Node& n) {
          if (n.tag() == "label" && trim(n.textContent()) == label) {
            if (auto f = n.attr("for")) {
              ids.push_back(*f);
            } else {
              walk(n, [&](const Node& inner) {
                if (inner.tag() == "input" || inner.tag() == "textarea" || inner.tag() == "select")
                  out.push_back(&inner);
              });
            }
          }
        });
        // A second walk, because a control may stand before the label whose `for` names it. An
        // element reached by id is accepted whatever its tag, while a match by aria-label must be
        // an input, textarea or select.
        walk(root, [&](const Node& n) {
          auto id = n.attr("id");
          if (id && std::find(ids.begin(), ids.end(), *id) != ids.end())
            out.push_back(&n);
          else if (attrOr(n, "aria-label") == label &&
                   (n.tag() == "input" || n.tag() == "textarea" || n.tag() == "select"))
            out.push_back(&n);
        });
      });
}

Locator ScreenHarness::byPlaceholder(std::string placeholder) {
  return bySelector("", "placeholder", std::move(placeholder));
}

Locator ScreenHarness::byTestId(std::string id) {
  return bySelector("", "data-testid", std::move(id));
}

Locator ScreenHarness::bySelector(std::string tag, std::string attrName, std::string attrValue) {
  std::string description = (tag.empty() ? std::string("element") : tag) +
                            (attrName.empty() ? "" : "[" + attrName + "=\"" + attrValue + "\"]");
  return Locator(this, description,
                 [tag, attrName, attrValue](const Node& root, std::vector<const Node*>& out) {
                   walk(root, [&](const Node& n) {
                     if (!tag.empty() && n.tag() != tag) return;
                     if (!attrName.empty()) {
                       auto v = n.attr(attrName);
                       // An empty attrValue asks just for the attribute's presence:
                       // bySelector("input", "name") finds the inputs that have a name, whatever
                       // it is.
                       if (!v || (!attrValue.empty() && *v != attrValue)) return;
                     }
                     out.push_back(&n);
                   });
                 });
}

void ScreenHarness::sendEvent(const Node& node, const std::string& type, json payload) {
  std::vector<const Node*> path;
  // The node must come from the current tree; one kept from an earlier render is not found by its
  // address and ends here.
  if (!pathTo(app_->lastTree(), &node, path)) throw std::runtime_error("element is not on screen");
  std::string id;
  for (auto it = path.rbegin(); it != path.rend() && id.empty(); ++it) {
    for (const auto& h : (*it)->handlers()) {
      if (h.type == type) {
        id = app_->handlerIdOf(&h);
        break;
      }
    }
    // Checked after the element's own handlers, so an element with data-stop-click can still
    // handle the click itself; its ancestors cannot.
    if ((*it)->attr("data-stop-click") && type == "click") break;
    if (type != "click" && type != "submit") break; // only clicks and submits bubble here
  }
  if (id.empty()) {
    if (type == "click" || type == "submit") return; // nothing happens, as on a page
    return;
  }
  // The default payload is null, which is replaced by an object so that the fields below can be
  // added.
  json m = payload.is_object() ? payload : json::object();
  m["t"] = "event";
  // Image events draw on the same counter, so numbers keep rising across both; the first event is
  // 1.
  m["n"] = ++eventNumber_;
  m["h"] = id;
  m["type"] = type;
  view_.pageSend(m);
  idle();
}

void ScreenHarness::scan(std::string_view code) {
  const Node* target = nullptr;
  walk(app_->lastTree(), [&](const Node& n) {
    for (const auto& h : n.handlers()) {
      // Each match overwrites the one before, so the last listener in document order gets the
      // code.
      if (h.type == "scan") target = &n;
    }
  });
  if (!target) return; // nothing listens: the keys just went to the focused control
  sendEvent(*target, "scan", {{"value", std::string(code)}});
}

void ScreenHarness::pressHotkey(std::string_view combo) {
  const Node* target = nullptr;
  // Matching ignores case, but the event carries the combo as the test wrote it: "Ctrl+K" finds
  // data-hotkeys="ctrl+k f2" and is sent as "Ctrl+K". If several elements list it, the last in
  // document order is chosen.
  std::string wanted = lower(std::string(combo));
  walk(app_->lastTree(), [&](const Node& n) {
    std::istringstream keys(lower(attrOr(n, "data-hotkeys")));
    std::string k;
    while (keys >> k) {
      if (k == wanted) target = &n;
    }
  });
  if (target) sendEvent(*target, "hotkey", {{"combo", std::string(combo)}});
}

void ScreenHarness::pointerPress() {
  view_.pageSend({{"t", "pointer"}});
  loop_->runUntilIdle();
}

void ScreenHarness::pageBack() {
  auto index = app_->router().index();
  // The first history entry has nothing before it, so going back there does nothing.
  if (index == 0) return;
  view_.pageSend({{"t", "history"}, {"index", index - 1}});
  loop_->runUntilIdle();
}

void ScreenHarness::advance(ui::Millis ms) {
  loop_->advance(ms);
  idle();
}

void ScreenHarness::settle() {
  // A timeout is recorded as a non-fatal failure: the test goes on and can still show what is on
  // screen.
  if (!loop_->settle()) ADD_FAILURE() << "outside work did not finish in time";
  idle();
}

} // namespace vx::testing
