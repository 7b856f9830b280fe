#pragma once

#include "ui/runtime/app.h"
#include "ui/runtime/clock.h"
#include "ui/runtime/context.h"
#include "ui/runtime/loop.h"
#include "ui/runtime/memory_view.h"
#include "ui/runtime/route_table.h"

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace vx::testing {

class ScreenHarness;

// Finds elements of the last render the way a person would: by the text they read, a label, a
// role, a placeholder, or (last resort) a test id. A locator is resolved afresh at each use.
class Locator {
public:
  using Finder = std::function<void(const html::Node& root, std::vector<const html::Node*>& out)>;
  Locator(ScreenHarness* harness, std::string description, Finder finder)
      : harness_(harness), description_(std::move(description)), finder_(std::move(finder)) {}

  std::size_t count() const;
  bool exists() const { return count() > 0; }
  // The one element found; fails the test (with what the person would have seen) otherwise.
  const html::Node& node() const;
  Locator nth(std::size_t index) const;

  std::string text() const;
  std::string value() const; // rendered value attribute
  std::string attr(std::string_view name) const;
  bool disabled() const;

  void click() const;
  void type(std::string_view chars) const; // one input event per character
  void fill(std::string_view value) const; // one input event with the whole value
  void clear() const { fill(""); }
  void check(bool on = true) const;          // change event of a checkbox or radio
  void select(std::string_view value) const; // change event of a select
  void press(std::string_view key) const;    // keydown on this element (and submit on Enter)
  void paste(std::string_view text) const;
  void blur() const;
  void focus() const;
  void dropFiles(std::vector<ui::PageFile> files) const;

  const std::string& description() const { return description_; }

private:
  std::vector<const html::Node*> all() const;
  ScreenHarness* harness_;
  std::string description_;
  Finder finder_;
  std::size_t nth_ = static_cast<std::size_t>(-1);
};

// Drives the real interface runtime on a virtual clock with the in-memory view: open a route,
// find things on screen, type, click, press keys, and read what is shown.
class ScreenHarness {
public:
  explicit ScreenHarness(std::function<void(ui::RouteTable&)> defineRoutes = nullptr);
  ~ScreenHarness();

  ui::Loop& loop() { return *loop_; }
  ui::VirtualClock& clock() { return clock_; }
  ui::App& app() { return *app_; }
  ui::MemoryView& view() { return view_; }
  ui::Context& context() { return *context_; }
  ui::RouteTable& routes() { return routes_; }

  // First call: the page loads at `path` (a deep link). Later calls push the path.
  void open(const std::string& path, int width = 1280, int height = 800);
  void resize(int width, int height);
  void setFront(bool front);

  std::string visibleText() const;
  bool sees(std::string_view text) const;
  std::string currentPath() const;
  std::string title() const;

  Locator byText(std::string text, bool exact = false);
  Locator byRole(std::string role, std::string name = "");
  Locator byLabel(std::string label);
  Locator byPlaceholder(std::string placeholder);
  Locator byTestId(std::string id);
  Locator bySelector(std::string tag, std::string attrName = "", std::string attrValue = "");
  Locator button(std::string name) { return byRole("button", std::move(name)); }

  // Images load as in a browser (their load handlers run); these fail instead.
  void failImages(std::string srcContains) { failingImages_.push_back(std::move(srcContains)); }

  // A keyboard-wedge burst as the page reports it.
  void scan(std::string_view code);
  void pressHotkey(std::string_view combo);
  void pointerPress();
  void pageBack();

  // Moves virtual time (running every timer that falls due) and then runs what is ready.
  void advance(ui::Millis ms);
  // Waits in real time for transfers and outside work (a loopback server's answer).
  void settle();
  void idle();

  // Sends an event as the page would, for the element's handler of that type (or its nearest
  // ancestor's, stopping at data-stop-click).
  void sendEvent(const html::Node& node, const std::string& type, nlohmann::json payload = {});

private:
  friend class Locator;
  std::string controlKey(const html::Node& node) const;

  ui::VirtualClock clock_;
  std::unique_ptr<ui::Loop> loop_;
  std::unique_ptr<ui::Context> context_;
  ui::MemoryView view_;
  ui::RouteTable routes_;
  std::unique_ptr<ui::App> app_;
  std::uint64_t eventNumber_ = 0;
  bool loaded_ = false;
  std::string focusedKey_;
  std::map<std::string, std::string> typed_; // what the person typed into each control
  std::vector<std::string> history_;
  std::vector<std::string> failingImages_;
  std::set<std::string> reportedImages_; // handler ids of images already reported
  void loadImages();
};

} // namespace vx::testing
